#pragma once

#include "kit/app_navigator.h"
#include "services/app_update_service.h"
#include "services/update_dialog_presenter.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppLuxuryButton;
class AppOutlinedButton;
class GlyphLabel;
class QLabel;
class QScrollArea;
class WhileVisibleAnimation;

// What the update dialog shows; applyState brings the widgets in line.
struct UpdateDialogState
{
    bool isDownloading = false;
    double progress = 0;
    QString speedText = QStringLiteral("0.0 MB/s");
    QString etaText;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0; // negative: the server announced no length
    std::optional<QString> errorMessage;
    std::optional<QString> extractedPath;
    std::optional<QString> successMessage;
};

// The bar of the download: the fraction when above 0, else a moving segment.
class UpdateProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateProgressBar(QColor color, QWidget *parent = nullptr);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    bool isIndeterminate() const { return m_progress <= 0; }
    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_progress = 0;
    WhileVisibleAnimation *m_sweep;
};

// The update dialog: the offered version, the installed one and the notes; a
// forced one is red, pulses and cannot be closed by the user; the main button
// downloads and installs the package with live progress. A dialog opened
// while a download runs follows that download.
class UpdateDialogContent : public QWidget, public BackRequestHandler
{
    Q_OBJECT
public:
    UpdateDialogContent(AppVersionInfo info, bool forced, QWidget *parent = nullptr);

    static ModalRouteOptions routeOptions();

    // The user may close it: not forced and no download running.
    bool isClosable() const { return !m_forced && !m_state.isDownloading; }
    void handleBackRequest() override;

    const UpdateDialogState &state() const { return m_state; }
    bool isForced() const { return m_forced; }
    double pulseScale() const { return m_pulseScale; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *versionLabel() const { return m_versions; }
    QLabel *notesLabel() const { return m_notes; }
    QWidget *forcedNotice() const { return m_notice; }
    QWidget *progressBox() const { return m_progressBox; }
    QLabel *percentLabel() const { return m_percent; }
    QLabel *speedLabel() const { return m_speed; }
    QLabel *sizesLabel() const { return m_sizes; }
    QLabel *etaLabel() const { return m_eta; }
    UpdateProgressBar *progressBar() const { return m_bar; }
    QWidget *successBox() const { return m_successBox; }
    QLabel *successLabel() const { return m_success; }
    AppOutlinedButton *openFolderButton() const { return m_openFolder; }
    QWidget *errorBox() const { return m_errorBox; }
    QLabel *errorLabel() const { return m_error; }
    AppOutlinedButton *laterButton() const { return m_later; }
    AppLuxuryButton *mainButton() const { return m_main; }

    void _startDownload();
    // The success box's text for the installer's reply; none shows no box.
    static std::optional<QString> successMessageFor(const UpdateDownloadResult &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyState();
    void followRunningDownload();
    void showProgress(qint64 received, qint64 total, double fraction, QString speedText, QString etaText);
    void showCompleted(const UpdateDownloadResult &result);
    void showFailed(const QString &message);
    void openExtractedFolder();

    AppVersionInfo m_info;
    bool m_forced;
    QColor m_accent;
    UpdateDialogState m_state;
    double m_pulseScale = 1.0;
    bool m_barrierPressed = false;

    QWidget *m_tile;
    GlyphLabel *m_tileGlyph;
    QLabel *m_title;
    QLabel *m_versions;
    QWidget *m_notice = nullptr;
    QLabel *m_notes;
    QWidget *m_progressBox;
    QLabel *m_percent;
    QLabel *m_speed;
    QLabel *m_sizes;
    QLabel *m_eta;
    UpdateProgressBar *m_bar;
    QWidget *m_successBox;
    QLabel *m_success;
    AppOutlinedButton *m_openFolder;
    QWidget *m_errorBox;
    QLabel *m_error;
    AppOutlinedButton *m_later;
    AppLuxuryButton *m_main;
    WhileVisibleAnimation *m_pulse = nullptr;
};

// Installed by the shell as the update service's dialog.
class UpdateDialogScreens : public UpdateDialogPresenter
{
public:
    void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced) override;
    void closeUpdateDialog() override;
    UpdateDialogContent *openDialog() const { return m_open; }

private:
    QPointer<UpdateDialogContent> m_open;
};
