#pragma once

#include "PicturePanel.h"
#include "PlaylistModel.h"

#include <QIcon>
#include <QListWidget>
#include <QPointer>

class QAction;
class QMenu;

namespace velmora {

class PlaylistQuestions;

// The song list of the playlist panel. It keeps only its own keys: Enter plays,
// Delete removes, F2 renames, Home, End and the page keys move through the rows.
// A song started from the list hands the keys back to the window.
// Space, the arrows and the letters stay the main window's (the keyboard table
// acts on them before the list sees them: play, tempo, tap), so the list neither
// selects with them nor jumps to a row by its first letter. It takes song files
// dropped from a file manager.
class PlaylistView : public QListWidget
{
    Q_OBJECT
public:
    explicit PlaylistView(QWidget* parent);

Q_SIGNALS:
    void playRequested();
    void removeRequested();
    void renameRequested();
    void filesDropped(const QStringList& paths);
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The playlist panel at the right edge: the song list and its commands, with
// pause and stop of the clock among them (the main window answers those two).
//
// The panel keeps no rows of its own: the list shows the model's rows as the
// model's signals report them, and every click, key, rename, drop and selection
// is handed to the model. Until a model is attached, the list's own commands
// are unavailable.
class PlaylistPanel : public PicturePanel
{
    Q_OBJECT
public:
    // The row's image index: 0 the notes, 1 the arrow of the song that plays.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // The hint over the list; a row's own hint is its song's path.
    static const char* const PlayListHint;

    PlaylistPanel(const QString& appDir, QWidget* parent);

    // Binds the list and the commands to the model; `questions` chooses files.
    // Both outlive the panel's use of them.
    void attach(PlaylistModel& model, PlaylistQuestions& questions);

    QListWidget* PlayList() const { return m_playList; }
    QMenu* PlayListPopup() const { return m_popup; }
    QAction* MoveUp1() const { return m_moveUp; }
    QAction* MoveDown1() const { return m_moveDown; }
    QAction* OpeninEditor1() const { return m_openInEditor; }
    QAction* RemoveSong1() const { return m_removeSong; }

    // Scrolls the list so that the row is in sight.
    void showRow(int index);

    // --- handlers that ask the user first -----------------------------------------
    void AddLabelClick();
    void LoadLabelClick();
    void SaveLabelClick();
    // Double click and Enter in the list: plays the selected row, then leaves
    // the keys to the window.
    void PlayListDblClick();
    // Opens the context menu at `globalPos`, only while a row is selected.
    void PlayListContextPopup(const QPoint& globalPos);

Q_SIGNALS:
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void nextClicked();
    void addClicked();
    void removeClicked();
    void loadClicked();
    void saveClicked();
    // A text for the error box (a playlist file that could not be loaded or saved).
    void errorOccurred(const QString& text);

private:
    void buildPopup(const QString& appDir);
    void connectModel();
    void fillRow(QListWidgetItem* item, int index);
    void rebuildRows();
    void showSelection();
    void takeSelection();
    QList<int> selectedRows() const;
    void PlayListEdited(const QPersistentModelIndex& index, QString caption);

    PlaylistView* m_playList = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_moveUp = nullptr;
    QAction* m_moveDown = nullptr;
    QAction* m_openInEditor = nullptr;
    QAction* m_removeSong = nullptr;
    QIcon m_rowIcons[2];

    // The model goes before the window that holds the panel.
    QPointer<PlaylistModel> m_model;
    PlaylistQuestions* m_questions = nullptr;
    // Set while the list is made to show the model's selection, so that the
    // list's own change signal is not taken for the user's.
    bool m_showingSelection = false;
};

} // namespace velmora
