#pragma once

#include "Artwork.h"
#include "EditorDoubles.h"
#include "EditorUnit.h"
#include "InputUnit.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The editor as the application creates it: a runtime folder with the ten
// icons, the shared input dialog, and a stand-in for the main window behind it.
// Each icon is one flat colour, so a button shows which file it was given.
class EditorRig : public ::testing::Test
{
protected:
    static QColor iconColor(std::size_t index)
    {
        return QColor::fromHsv(int(index) * 36, 255, 255);
    }

    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("icons")));
        for (std::size_t i = 0; i < velmora::artwork::EditorIconFiles.size(); ++i) {
            QImage icon(velmora::artwork::EditorIconSize, QImage::Format_ARGB32);
            icon.fill(iconColor(i));
            ASSERT_TRUE(icon.save(iconPath(i), "ICO"));
        }
    }

    void TearDown() override
    {
        editor.reset();
        input.reset();
    }

    QString iconPath(std::size_t index) const
    {
        const auto name = velmora::artwork::EditorIconFiles[index];
        return QDir(runtime.path())
            .filePath(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }

    TEditorForm& create()
    {
        editor.reset();
        input = std::make_unique<TInputForm>(questions, runtime.path());
        input->addWindowBehind(&mainWindow);
        editor = std::make_unique<TEditorForm>(*input, questions, runtime.path(),
                                               [this](const QString& text) { splash << text; });
        return *editor;
    }

    QString file(const QString& name) const { return QDir(runtime.path()).filePath(name); }

    QStringList rows() const
    {
        QStringList out;
        for (const velmora::EditorRow& r : editor->document().table().rows())
            out << r.Position + " " + r.Instruction + " " + r.Value;
        return out;
    }

    QTemporaryDir runtime;
    ScriptedQuestions questions;
    QWidget mainWindow;
    QStringList splash;
    std::unique_ptr<TInputForm> input;
    std::unique_ptr<TEditorForm> editor;
};
