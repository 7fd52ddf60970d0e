#pragma once

#include "SongDocument.h"
#include "Timeline.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QScrollBar;
class QSpinBox;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class TInputForm;
class TInstrumentForm;
class TPropertiesForm;

namespace velmora {
class BandBar;
class EditorQuestions;
} // namespace velmora

// The song editor: one song as a table of timed instructions, a timeline that
// chooses where the next one goes, and the tool bar that asks for them.
//
// Created once at start-up and hidden; closing it only hides it, and its song
// stays until the next New or Open. It owns the instrument and properties
// dialogs, which only it uses; the input dialog is shared with the main window
// and handed in. The editor has no Qt parent (the input dialog disables it),
// and neither has any of its dialogs (disabling the editor would disable them).
//
// Changes that the bound file does not hold make the caption end in " *"; New,
// Open, Open in Editor and the application's exit ask before they are lost.
class TEditorForm : public QWidget
{
    Q_OBJECT
public:
    // input: the shared input dialog. questions: the file dialogs and boxes.
    // runtimeDir: the executable's folder, where icons/ and images/ lie.
    // splashText: the start-up progress line; may be empty.
    TEditorForm(TInputForm& input, velmora::EditorQuestions& questions, const QString& runtimeDir,
                std::function<void(const QString&)> splashText = {}, QWidget* parent = nullptr);
    ~TEditorForm() override;

    // --- operations -----------------------------------------------------------
    void AddInstruction(int bar, int beat, const QString& type, const QString& value);
    // Show their error box and return false on failure.
    bool LoadSong(const QString& path);
    bool SaveSong(const QString& path);

    // --- what the rest of the application calls --------------------------------
    // Before the application closes, and before anything replaces the song:
    // when the song has unsaved changes, asks whether to save them. Returns
    // whether the caller may go on (false: the user cancelled, or the save did
    // not happen).
    bool settleUnsavedChanges();
    // The playlist's "Open in Editor": shows the window and opens the song there,
    // after settling unsaved changes. Returns whether the song was loaded.
    bool openInEditor(const QString& path);

    // --- handlers ---------------------------------------------------------------
    void FormCreate();
    void OpenButtonClick();
    void SaveButtonClick();
    void TempoButtonClick();
    void PosScrollChange();
    void PosEditChange();
    void LyricsButtonClick();
    void NewButtonClick();
    void PropertiesButtonClick();
    void EnlargeButtonClick();
    void DeleteButtonClick();
    void TimeSignatureClick();
    void InstrumentButtonClick();
    void ToPlayListButtonClick();
    void EditorEdited(int row, const QString& text);
    void EditorChange();
    void EditorEditing();
    void editorEndEditing();

    // --- state and controls -------------------------------------------------------
    velmora::SongDocument& document() { return m_document; }
    const velmora::Timeline& timelinePosition() const { return m_timeline; }
    QString EditorFileName() const { return m_document.EditorFileName(); }
    bool InPlaceEditing() const { return m_inPlaceEditing; }
    TInstrumentForm& instrumentForm() { return *m_instrumentForm; }
    TPropertiesForm& propertiesForm() { return *m_propertiesForm; }
    QTableView* Editor() const { return m_editor; }
    QScrollBar* PosScroll() const { return m_posScroll; }
    QSpinBox* PosEdit() const { return m_posEdit; }
    QSpinBox* BeatEdit() const { return m_beatEdit; }
    QToolButton* EnlargeButton() const { return m_enlargeButton; }
    QStatusBar* StatusBar1() const { return m_statusBar; }
    QToolBar* ToolBar1() const { return m_toolBar; }

    enum class Button
    {
        New,
        Open,
        Save,
        ToPlayList,
        Tempo,
        Time,
        Lyrics,
        Instrument,
        Delete,
        Properties,
    };
    static constexpr int ButtonCount = 10;
    QAction* action(Button b) const { return m_actions[std::size_t(b)]; }
    QToolButton* button(Button b) const;
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }

Q_SIGNALS:
    // "To PlayList": the saved song's path, for the playlist to select the row
    // with exactly this path, or else to append one and select it.
    void sendToPlayList(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QWidget* buildTimelineBand();
    void buildToolBar();
    void connectDialogs();
    void refreshTimeline();
    // Save as the Save button does; false when cancelled or failed.
    bool saveOrAsk();

    TInputForm& m_input;
    velmora::EditorQuestions& m_questions;
    QString m_runtimeDir;
    std::function<void(const QString&)> m_splashText;

    velmora::SongDocument m_document;
    velmora::Timeline m_timeline;
    bool m_inPlaceEditing = false;
    bool m_centred = false;

    std::unique_ptr<TInstrumentForm> m_instrumentForm;
    std::unique_ptr<TPropertiesForm> m_propertiesForm;

    velmora::BandBar* m_coolBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::array<QAction*, ButtonCount> m_actions{};
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QScrollBar* m_posScroll = nullptr;
    QSpinBox* m_posEdit = nullptr;
    QSpinBox* m_beatEdit = nullptr;
    QToolButton* m_enlargeButton = nullptr;
    QTableView* m_editor = nullptr;
    QStatusBar* m_statusBar = nullptr;
};
