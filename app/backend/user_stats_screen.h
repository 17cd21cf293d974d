#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class AppProgressIndicator;
class AppRefreshScrollArea;
class AppTextBlock;
class QLabel;
class QStackedLayout;

// "إحصائياتي ونشاطي": this installation's numbers from its backend row, read
// when the page is made and on every pull-to-refresh. It never writes.
class UserStatsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit UserStatsScreen(QWidget *parent = nullptr);

    struct State
    {
        bool loading = true;
        qint64 totalDownloads = 0;
        double totalDownloadedMb = 0;
        QString favoritePlatform = QStringLiteral("غير محدد");
        QString downloadSpeed = QStringLiteral("-- MB/s");
        QList<QPair<QString, qint64>> platformCounts; // the seven shown first, then the row's others
    };
    const State &state() const { return m_state; }

    // 1024 MB or more in GB, else in MB (NumberHelper's form).
    static QString _formatDataSize(double megabytes);

    QCoro::Task<> _loadUserStats();

    AppRefreshScrollArea *scrollArea() const { return m_scroll; }
    QLabel *totalDownloadsValue() const { return m_totalValue; }
    QLabel *dataSizeValue() const { return m_dataValue; }
    AppTextBlock *favoriteValue() const { return m_favoriteValue; }
    AppTextBlock *speedValue() const { return m_speedValue; }
    // The count label of a platform card, by its key ("YouTube", ...).
    QLabel *platformValue(const QString &key) const;

signals:
    void loaded();

private:
    void applyState();
    void setCount(const QString &key, qint64 count);

    State m_state;
    QStackedLayout *m_stack;
    AppProgressIndicator *m_spinner;
    AppRefreshScrollArea *m_scroll;
    QLabel *m_totalValue;
    QLabel *m_dataValue;
    AppTextBlock *m_favoriteValue;
    AppTextBlock *m_speedValue;
    QList<QPair<QString, QLabel *>> m_platformValues;
};
