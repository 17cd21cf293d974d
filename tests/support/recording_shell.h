#pragma once

#include "platform/desktop_shell.h"

#include <QStringList>

// A shell that records what it was asked to open instead of opening it.
class RecordingShell final : public DesktopShell
{
public:
    RecordingShell() { DesktopShell::setInstanceForTesting(this); }
    ~RecordingShell() override { DesktopShell::setInstanceForTesting(nullptr); }

    bool openUrl(const QUrl &address) override
    {
        calls.append(QStringLiteral("url ") + address.toString());
        return true;
    }
    bool openPath(const QString &path) override
    {
        calls.append(QStringLiteral("open ") + path);
        return opens;
    }
    bool revealFile(const QString &path) override
    {
        calls.append(QStringLiteral("reveal ") + path);
        return true;
    }

    QStringList calls;
    bool opens = true; // false: no program takes what openPath is given
};
