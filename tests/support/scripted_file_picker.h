#pragma once

#include "kit/app_file_picker.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

// A picker that answers what the test set, at once: `answer` for a folder,
// `fileAnswer` for a file.
class ScriptedFilePicker final : public AppFilePicker
{
public:
    ScriptedFilePicker() { AppFilePicker::setInstanceForTesting(this); }
    ~ScriptedFilePicker() override { AppFilePicker::setInstanceForTesting(nullptr); }

    QCoro::Task<std::optional<QString>> getDirectoryPath(QWidget *, QString title, QString initial) override
    {
        ++calls;
        lastTitle = title;
        lastInitialDirectory = initial;
        co_return answer;
    }

    QCoro::Task<std::optional<QString>> getOpenFilePath(QWidget *, QString title, QStringList nameFilters) override
    {
        ++fileCalls;
        lastTitle = title;
        lastNameFilters = nameFilters;
        co_return fileAnswer;
    }

    std::optional<QString> answer;
    int calls = 0;
    QString lastTitle;
    QString lastInitialDirectory;

    std::optional<QString> fileAnswer;
    int fileCalls = 0;
    QStringList lastNameFilters;
};
