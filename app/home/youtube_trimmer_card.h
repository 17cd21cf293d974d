#pragma once

#include "services/youtube_trim_settings.h"

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class AppGlassCard;
class AppMetadataPill;
class AppTextBlock;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TapSurface;
class TrimThumbnail;
class TrimSwitch;
class TrimVerdictBox;

// The editing rules of one two-digit time field: its number stays within
// 0..maxValue, typing over the maximum shows the maximum at once, the text is
// written with two digits when the field is left, and gaining focus selects
// the whole text so that typing replaces both digits.
class TimePartController : public QObject
{
    Q_OBJECT
public:
    TimePartController(QLineEdit *field, int maxValue, std::function<void()> onEdited, QObject *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    int value() const { return m_value; }
    int maxValue() const { return m_maxValue; }
    bool selectOnNextTap() const { return m_selectOnNextTap; }

    // Where the keyboard action (next) moves; none on the last field (done).
    void setNext(TimePartController *next) { m_next = next; }
    TimePartController *next() const { return m_next; }

    void setExternalValue(qint64 value);
    void normalizeText();
    void handleTextChanged(const QString &text);
    void handleTap();
    void focusAndSelectAll();
    void selectAll();
    void handleKeyboardAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTextSafely(const QString &text, int cursor);
    void setSelectionSafely();
    void handleFocusChange(bool focused);
    void selectAllAfterFrame();

    QLineEdit *m_field;
    int m_maxValue;
    std::function<void()> m_onEdited;
    QPointer<TimePartController> m_next;
    int m_value = 0;
    bool m_isUpdatingText = false;
    bool m_selectOnNextTap = false;
};

// The box around one time field: a 54 x 44 rounded box with its unit under it;
// focus shows a full-strength border of the group's colour with a glow.
class TrimTimeFieldBox : public QWidget
{
    Q_OBJECT
public:
    TrimTimeFieldBox(const QString &objectName, const QString &unit, QColor color, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // 0 unfocused, 1 focused; animated over 140 ms.
    qreal focusLevel() const { return m_focus; }
    void setOnBoxTap(std::function<void()> onTap) { m_onBoxTap = std::move(onTap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int boxWidth = 54;
    static constexpr int boxHeight = 44;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF boxRect() const;

    QLineEdit *m_field;
    QString m_unit;
    QColor m_color;
    qreal m_focus = 0;
    QVariantAnimation m_focusAnimation;
    std::function<void()> m_onBoxTap;
};

// For a YouTube link the user may download only the part between a start and
// an end time. The card shows the video, its duration and a switch; while the
// switch is on, the start and end fields and a verdict on the range. After
// every change it reports the choice to onChanged, synchronously (also while
// it is being set up).
class YouTubeTrimmerCard : public QWidget
{
    Q_OBJECT
public:
    enum Part { StartHours, StartMinutes, StartSeconds, EndHours, EndMinutes, EndSeconds };

    using ChangeHandler = std::function<void(const YouTubeTrimSettings &)>;
    YouTubeTrimmerCard(qint64 totalSeconds, QString title, std::optional<QString> thumbnailUrl,
                       ChangeHandler onChanged, QWidget *parent = nullptr);
    ~YouTubeTrimmerCard() override;

    // The page builds the card again with its present inputs: another total or
    // another title (another video) resets the range; the switch stays.
    void setInputs(qint64 totalSeconds, QString title, std::optional<QString> thumbnailUrl);

    bool isTrimEnabled() const { return m_trimEnabled; }
    // The switch moved to a position.
    void setTrimEnabled(bool enabled);
    // A tap on the switch row.
    void toggleTrim();

    YouTubeTrimSettings settings() const;
    qint64 totalSeconds() const { return m_totalSeconds; }
    qint64 startTotalSeconds() const;
    qint64 endTotalSeconds() const;
    qint64 clipDurationSeconds() const { return endTotalSeconds() - startTotalSeconds(); }
    bool hasHours() const;

    TimePartController *part(Part part) const { return m_parts.at(part); }
    // Start hours, minutes, seconds, then end hours, minutes, seconds.
    const QList<TimePartController *> &allParts() const { return m_parts; }

    // What the card shows, for its readers and tests.
    QString durationChipText() const;
    QString verdictText() const;
    QString switchSubtitle() const;
    bool isTrimSectionShown() const;
    QWidget *switchRow() const { return m_switchRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSwitchRow();
    QWidget *buildTrimSection();
    QWidget *buildTimePickerGroup(bool isStart, TimePartController *nextGroupFirstPart);
    TrimTimeFieldBox *buildTimeField(Part part, const QString &objectName, const QString &unit, QColor color,
                                     QWidget *parent);
    void resetToFull();
    void notify();
    void handleFieldEdited();
    void refresh();
    void placeGroups();

    qint64 m_totalSeconds;
    QString m_title;
    std::optional<QString> m_thumbnailUrl;
    ChangeHandler m_onChanged;
    bool m_trimEnabled = false;

    QList<TimePartController *> m_parts;
    QList<TrimTimeFieldBox *> m_boxes;
    QList<QWidget *> m_hourWidgets; // hour boxes and the colons before them
    AppGlassCard *m_card = nullptr;
    TrimThumbnail *m_thumbnail = nullptr;
    AppTextBlock *m_titleLabel = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    AppMetadataPill *m_durationChip = nullptr;
    QString m_durationText;
    QWidget *m_switchRow = nullptr;
    TapSurface *m_switchTap = nullptr;
    TrimSwitch *m_switch = nullptr;
    QLabel *m_switchSubtitle = nullptr;
    QWidget *m_trimSection = nullptr;
    QBoxLayout *m_groupsLayout = nullptr;
    TrimVerdictBox *m_verdict = nullptr;
};
