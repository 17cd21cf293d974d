#pragma once

#include <QCoroTask>
#include <QColor>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class KitSpinner;

// The circular progress indicator: a turning arc, optionally on a disc.
class AppProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit AppProgressIndicator(QColor color, qreal size = 36, QWidget *parent = nullptr);

    void setDisc(QColor disc) { m_disc = disc; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QColor m_disc = Qt::transparent;
    qreal m_size;
    KitSpinner *m_spinner;
};

// A vertical scroll area whose content can be pulled down to refresh it: a
// drag past the top, the wheel turned up while at the top, or F5. While the
// refresh runs an indicator shows at the top and further pulls are ignored;
// the content stays as it is until the refresh has ended.
class AppRefreshScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    AppRefreshScrollArea(QWidget *content, Refresh onRefresh, QWidget *parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    // Starts a refresh as a pull would; false while one runs.
    bool refresh();

    static constexpr int kPullDistance = 64;

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> run();
    void placeIndicator();
    bool atTop() const;

    Refresh m_onRefresh;
    AppProgressIndicator *m_indicator;
    bool m_refreshing = false;
    int m_wheelPull = 0;
    std::optional<int> m_dragStartY;
};
