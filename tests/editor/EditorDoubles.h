/*
 * Stands in for the editor's dialogs in tests. Each question takes its answer from a queue the
 * test fills beforehand and logs its argument to a matching list, so a test can both script the
 * user and check what was asked. Errors are only logged.
 */
#pragma once

#include "EditorQuestions.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

// Answers the editor's questions from queues the test fills, and records what
// was asked. An empty queue, or an empty path in one, answers "cancel".
class ScriptedQuestions : public velmora::EditorQuestions
{
public:
    QStringList openAnswers;
    QStringList saveAnswers;
    std::deque<velmora::SaveChangesAnswer> saveChangesAnswers;
    std::deque<bool> retryAnswers;

    QStringList openFolders;
    QStringList saveProposals;
    QStringList saveChangesNames;
    QStringList retryMessages;
    QStringList errors;

    std::optional<QString> openSongPath(QWidget*, const QString& folder) override
    {
        openFolders << folder;
        return path(openAnswers);
    }
    std::optional<QString> saveSongPath(QWidget*, const QString& proposedPath) override
    {
        saveProposals << proposedPath;
        return path(saveAnswers);
    }
    velmora::SaveChangesAnswer askSaveChanges(QWidget*, const QString& songName) override
    {
        saveChangesNames << songName;
        return take(saveChangesAnswers, velmora::SaveChangesAnswer::Cancel);
    }
    bool askRetry(QWidget*, const QString& message) override
    {
        retryMessages << message;
        return take(retryAnswers, false);
    }
    void showError(QWidget*, const QString& message) override { errors << message; }

private:
    static std::optional<QString> path(QStringList& queue)
    {
        // An empty queue and an empty string both give nullopt, the cancel answer; each question
        // uses up one queued answer.
        const QString answer = queue.isEmpty() ? QString() : queue.takeFirst();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
    template <typename T> static T take(std::deque<T>& queue, T fallback)
    {
        // Once a queue runs out, save-changes answers Cancel and retry answers false, so
        // unscripted questions decline.
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
