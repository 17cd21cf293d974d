#pragma once

#include <QString>

// Decides what may be deleted under the downloads root: only things strictly
// inside it, never the root or one of its per-kind folders, and never
// anything reached through (or being) a symbolic link. Paths named by stored
// history or engine results pass through here, so a damaged or hostile entry
// cannot make the app delete the user's other files.
class DeletionGuard
{
public:
    explicit DeletionGuard(QString root);

    bool allows(const QString &path) const;

    // Each returns true when the path is gone afterwards (also when it was
    // never there) and false when it was refused or could not be deleted.
    bool removeFile(const QString &path) const;
    bool removeFolder(const QString &path) const;

private:
    QString m_root;
};
