#pragma once

#include "services/media_converter_service.h"
#include "studio/media_callbacks.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppGlassDialog;
class AppNavigator;
class AppProgressStrip;
class AppTextBlock;
class PartLengthChooser;
class QLabel;

// The two dialogs on a finished video: its audio as an MP3 file, and its
// quick split into parts of a chosen length.
class MediaActionDialogs
{
public:
    MediaActionDialogs() = delete;

    // Completes once the dialog has closed. A missing source only shows the
    // toast "الملف المصدر غير موجود". After a successful extraction (also when
    // the dialog was dismissed meanwhile) the history is told and onRefresh runs.
    static QCoro::Task<> showConvertToMp3Dialog(QWidget *context, std::function<void()> onRefresh,
                                                MediaPlayCallback onPlay, QString videoPath);
    // Completes once the dialog has closed. An unreadable duration only shows
    // a toast. A split that made parts, while its dialog is still shown,
    // closes it, runs onComplete and opens the parts sheet, whose re-split
    // opens this dialog again.
    static QCoro::Task<> showSplitDialog(QWidget *context, std::function<void()> onComplete,
                                         MediaPlayCallback onPlay, MediaShareCallback onShare, QString videoPath);
};

// The body of a media dialog: the view of its present phase, swapped as the
// work moves on, inside the AppGlassDialog it builds around itself (the
// route's content), whose title, icon and close button follow the phase.
class MediaDialogFrame : public QWidget
{
    Q_OBJECT
public:
    AppGlassDialog *dialog() const { return m_dialog; }
    // Still on the screen, not closing.
    bool isShown() const;
    void closeDialog();

protected:
    explicit MediaDialogFrame(const QString &subtitle);
    // Shows content, then the actions in a row below it.
    void showPhase(const QString &title, const QString &icon, QWidget *content, QList<QWidget *> actions,
                   bool closable);

private:
    AppGlassDialog *m_dialog = nullptr;
    QWidget *m_view = nullptr;
};

class Mp3ConversionDialog : public MediaDialogFrame
{
    Q_OBJECT
public:
    enum class Phase { Idle, Converting, Done };

    Mp3ConversionDialog(QString videoPath, std::function<void()> onRefresh, MediaPlayCallback onPlay);

    Phase phase() const { return m_phase; }
    std::optional<QString> errorText() const { return m_error; }
    double progress() const { return m_progress; }
    // The buttons of the present phase, by label.
    QWidget *button(const QString &label) const;

private:
    // Runs on when the dialog has gone: the history still learns of the file.
    static QCoro::Task<> convert(QPointer<Mp3ConversionDialog> dialog, QString videoPath,
                                 std::function<void()> onRefresh);
    void showIdle();
    void showConverting();
    void showDone();
    void start();
    void setProgress(double fraction);
    void finish(const MediaConversionResult &result);
    QCoro::Task<> copyPath();

    QString m_videoPath;
    QString m_fileName;
    std::function<void()> m_onRefresh;
    MediaPlayCallback m_onPlay;
    Phase m_phase = Phase::Idle;
    std::optional<QString> m_error;
    double m_progress = 0;
    std::optional<MediaConversionResult> m_result;
    AppProgressStrip *m_bar = nullptr;
};

class VideoSplitDialog : public MediaDialogFrame
{
    Q_OBJECT
public:
    VideoSplitDialog(QString videoPath, double durationSeconds, std::function<void()> onComplete,
                     MediaPlayCallback onPlay, MediaShareCallback onShare, AppNavigator *navigator);

    bool isSplitting() const { return m_splitting; }
    PartLengthChooser *chooser() const { return m_chooser; }
    int partCount() const { return m_partCount; }
    QString infoText() const;
    QString progressText() const;
    QWidget *startButton() const { return m_start; }

private:
    static QCoro::Task<> split(QPointer<VideoSplitDialog> dialog, QString videoPath, int partSeconds,
                               std::function<void()> onComplete, MediaPlayCallback onPlay,
                               MediaShareCallback onShare, QPointer<AppNavigator> navigator);
    void showIdle();
    void showSplitting();
    void updatePartsCalc();
    void start();
    void setProgress(double fraction, int part, int count);

    QString m_videoPath;
    double m_duration;
    void openEditor();

    std::function<void()> m_onComplete;
    MediaPlayCallback m_onPlay;
    MediaShareCallback m_onShare;
    QPointer<AppNavigator> m_navigator;
    bool m_splitting = false;
    double m_progress = 0;
    int m_currentPart = 0;
    int m_partCount = 0;
    PartLengthChooser *m_chooser = nullptr;
    AppTextBlock *m_info = nullptr;
    QLabel *m_progressLine = nullptr;
    AppProgressStrip *m_bar = nullptr;
    QWidget *m_start = nullptr;
};
