/*
 * Shows the playlist and mirrors a PlaylistModel. PlaylistView, a QListWidget, turns Enter,
 * Delete, F2, the context menu and local-file drops into signals, and it swallows typed letters
 * instead of searching for rows. PlaylistPanel puts the view over its picture with eight click
 * areas and a popup menu. attach connects the commands to the model, and connectModel connects the
 * model's row signals back to the panel. The selection travels both ways: takeSelection sends the
 * user's choice to the model, showSelection copies the model's choice into the view, and
 * m_showingSelection stops the view's own echo from going back.
 */
#include "PlaylistPanel.h"

#include "Artwork.h"
#include "Pictures.h"
#include "PlaylistModel.h"
#include "PlaylistQuestions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace velmora {

namespace {

// Every rule is scoped by the object name PlayList, which the PlaylistView constructor sets.
// Renaming the view would drop the whole style.
const char* const ListStyle = R"(
QListWidget#PlayList { color: #d8ffd8; background: transparent; border: none; outline: none;
    font: 8pt "Tahoma"; padding: 2px 3px 2px 0px; }
QListWidget#PlayList::item { padding: 1px 2px; border-radius: 2px; }
QListWidget#PlayList::item:hover { background: #122812; }
QListWidget#PlayList::item:selected { color: #ffffff; background: #1f6f1f; }
QListWidget#PlayList QLineEdit { color: #e8ffe8; background: #0b140b; border: 1px solid #7cff6b;
    padding: 0px 1px; selection-color: #000000; selection-background-color: #7cff6b; }
QListWidget#PlayList QScrollBar:vertical { background: #060906; width: 7px; margin: 0; }
QListWidget#PlayList QScrollBar::handle:vertical { background: #2f7a2f; border-radius: 3px;
    min-height: 20px; }
QListWidget#PlayList QScrollBar::add-line:vertical,
QListWidget#PlayList QScrollBar::sub-line:vertical { height: 0; }
QListWidget#PlayList QScrollBar::add-page:vertical,
QListWidget#PlayList QScrollBar::sub-page:vertical { background: none; }
)";

// The song that plays reads in the bright green of the counter.
const QColor PlayingText(0x7C, 0xFF, 0x6B);

QIcon picture(const QString& appDir, std::string_view file)
{
    return QIcon(loadPicture(appDir, file));
}

// A row image that stays as drawn on a selected row, instead of the style's tint.
QIcon rowPicture(const QString& appDir, std::string_view file)
{
    const QPixmap pixmap = loadPicture(appDir, file);
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

// Ends an in-place rename by handing the typed caption to `commit` instead of
// writing it into the row: the model decides, and the row shows what it kept.
class RenameDelegate : public QStyledItemDelegate
{
public:
    using Commit = std::function<void(const QPersistentModelIndex&, QString)>;
    RenameDelegate(Commit commit, QObject* parent)
        : QStyledItemDelegate(parent), m_commit(std::move(commit))
    {
    }

    // The item model is ignored and nothing is written into the item. The row's text changes only
    // when the model emits rowChanged after it decides. An editor that is not a line edit commits
    // nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) m_commit(index, line->text());
    }

private:
    Commit m_commit;
};

// Only URLs with a local path count. A null mime payload, or one with only remote URLs, gives an
// empty list, and the drop is refused.
QStringList localFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// ---------------------------------------------------------------------------
// The list

PlaylistView::PlaylistView(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("PlayList"));
    // Ctrl and Shift clicks pick several rows. The model's row commands act on the whole selection
    // or on its first row.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // F2 goes through the model (it renames the first selected row); a second
    // click on a selected row renames that row.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setIconSize(artwork::RowIconSize);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list only accepts drops and its own rows can't be dragged. The order changes only
    // through Move Up and Move Down.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    // Item views receive drag events on their viewport, so the viewport has to accept drops as
    // well.
    viewport()->setAcceptDrops(true);
    setStyleSheet(QLatin1String(ListStyle));
}

void PlaylistView::keyPressEvent(QKeyEvent* event)
{
    // During a rename the name field passes on what it does not use, Enter among
    // them: that Enter ends the rename and must not play the row as well.
    if (state() == QAbstractItemView::EditingState) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT playRequested();
        break;
    case Qt::Key_Delete:
        Q_EMIT removeRequested();
        break;
    case Qt::Key_F2:
        Q_EMIT renameRequested();
        break;
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Unlike the default case, these keys are accepted below without calling the base class.
        break; // the main window's play and tempo keys; they must not move the rows too
    default:
        // This returns early, because the base class sets the event's accepted state itself.
        QListWidget::keyPressEvent(event);
        return;
    }
    // An accepted key does not propagate further to the parent widgets.
    event->accept();
}

// This override does nothing, so typing a letter no longer jumps to a row starting with that
// letter.
void PlaylistView::keyboardSearch(const QString&)
{
    // Letters are the main window's keys (T taps the tempo).
}

void PlaylistView::contextMenuEvent(QContextMenuEvent* event)
{
    // The panel decides whether the popup opens, because it asks the model first.
    Q_EMIT contextMenuWanted(event->globalPos());
    event->accept();
}

void PlaylistView::dragEnterEvent(QDragEnterEvent* event)
{
    // A refused enter means that this drag brings no move or drop events to the list.
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void PlaylistView::dragMoveEvent(QDragMoveEvent* event)
{
    // The check runs again on each move, otherwise the base class's handler would decide.
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void PlaylistView::dropEvent(QDropEvent* event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}

// ---------------------------------------------------------------------------
// The panel

const char* const PlaylistPanel::PlayListHint =
    "PlayList - use \"Plus\" and \"Minus\" buttons to add and remove songs";

PlaylistPanel::PlaylistPanel(const QString& appDir, QWidget* parent)
    : PicturePanel(QStringLiteral("PlaylistPanel"), QStringLiteral("PlaylistImage"),
                   loadPicture(appDir, artwork::PlaylistImageFile), artwork::PlaylistPanelSize,
                   parent)
{
    m_playList = new PlaylistView(this);
    m_playList->setGeometry(artwork::PlayListRect);
    m_playList->setToolTip(QLatin1String(PlayListHint));
    // The delegate is a child of the list, so it is deleted with the list. Its commit goes to
    // PlayListEdited rather than into the item.
    m_playList->setItemDelegate(
        new RenameDelegate([this](const QPersistentModelIndex& index,
                                  QString caption) { PlayListEdited(index, std::move(caption)); },
                           m_playList));
    // Index 0 is the icon of an ordinary row and index 1 that of the playing row, as fillRow picks
    // them.
    m_rowIcons[0] = rowPicture(appDir, artwork::RowIconFiles[0]);
    m_rowIcons[1] = rowPicture(appDir, artwork::RowIconFiles[1]);

    struct Command
    {
        const char* name;
        const char* hint;
        QRect rect;
        void (PlaylistPanel::*signal)();
        bool clock; // answered by the main window; the rest need the playlist
    };
    const Command commands[] = {
        {"PlayLabel1", "Play selected song from PlayList", artwork::PlaylistPlayRect,
         &PlaylistPanel::playClicked, false},
        {"PauseLabel", "Pause song", artwork::PlaylistPauseRect, &PlaylistPanel::pauseClicked,
         true},
        {"StopLabel", "Stop", artwork::PlaylistStopRect, &PlaylistPanel::stopClicked, true},
        {"NextLabel", "Next Song", artwork::PlaylistNextRect, &PlaylistPanel::nextClicked, false},
        {"AddLabel", "Add Song", artwork::PlaylistAddRect, &PlaylistPanel::addClicked, false},
        {"RemoveLabel", "Remove Song", artwork::PlaylistRemoveRect, &PlaylistPanel::removeClicked,
         false},
        {"LoadLabel", "Load PlayList", artwork::PlaylistLoadRect, &PlaylistPanel::loadClicked,
         false},
        {"SaveLabel", "Save PlayList", artwork::PlaylistSaveRect, &PlaylistPanel::saveClicked,
         false},
    };
    for (const auto& c : commands) {
        ClickArea* area = addCommand(c.name, c.hint, c.rect);
        connect(area, &ClickArea::clicked, this, c.signal);
        // Pause and Stop work at once. The other six stay unavailable until attach enables them.
        area->setAvailable(c.clock);
    }
    // Builds the popup's actions now. attach connects them to the model later.
    buildPopup(appDir);

    // The panel's own handlers; each does nothing until a model is attached.
    connect(this, &PlaylistPanel::addClicked, this, &PlaylistPanel::AddLabelClick);
    connect(this, &PlaylistPanel::loadClicked, this, &PlaylistPanel::LoadLabelClick);
    connect(this, &PlaylistPanel::saveClicked, this, &PlaylistPanel::SaveLabelClick);
    connect(m_playList, &PlaylistView::contextMenuWanted, this,
            &PlaylistPanel::PlayListContextPopup);
    connect(m_playList, &QListWidget::itemSelectionChanged, this, &PlaylistPanel::takeSelection);
}

void PlaylistPanel::buildPopup(const QString& appDir)
{
    using namespace artwork;
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PlayListPopup"));
    auto item = [this](const QIcon& icon, const char* caption, const char* name) {
        QAction* a = m_popup->addAction(icon, QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_moveUp = item(picture(appDir, PopupImageFiles[0]), "Move Up", "MoveUp1");
    m_moveDown = item(picture(appDir, PopupImageFiles[1]), "Move Down", "MoveDown1");
    m_popup->addSeparator()->setObjectName(QStringLiteral("N1"));
    m_openInEditor = item(picture(appDir, PopupImageFiles[2]), "Open in Editor", "OpeninEditor1");
    m_removeSong = item(picture(appDir, PlaylistRemoveImageFile), "Remove Song(s)", "RemoveSong1");
    // Moving the first row up or the last one down does nothing: say so before
    // the click.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        // With no model or no selection, first is empty, both items are disabled, and the && stops
        // before m_model is used. Example: with 3 rows and row 2 first, Up is enabled and Down is
        // disabled, because 2 < 2 fails.
        const auto first = m_model ? m_model->firstSelectedRow() : std::nullopt;
        m_moveUp->setEnabled(first && *first > 0);
        m_moveDown->setEnabled(first && *first < m_model->rowCount() - 1);
    });
}

void PlaylistPanel::attach(PlaylistModel& model, PlaylistQuestions& questions)
{
    // Removes every connection from the panel's senders to the old model, including the lambdas
    // whose context was the old model, and then every connection from the old model to the panel.
    if (m_model) {
        // Another model before this one: it no longer hears from the panel.
        for (QObject* sender : std::initializer_list<QObject*>{
                 this, m_playList, m_moveUp, m_moveDown, m_openInEditor, m_removeSong})
            disconnect(sender, nullptr, m_model, nullptr);
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = &model;
    m_questions = &questions;
    // All six names come from the command table in the constructor, so findChild finds each one.
    for (const char* name :
         {"PlayLabel1", "NextLabel", "AddLabel", "RemoveLabel", "LoadLabel", "SaveLabel"}) {
        findChild<ClickArea*>(QLatin1String(name))->setAvailable(true);
    }
    connect(this, &PlaylistPanel::playClicked, &model, &PlaylistModel::PlayLabel1Click);
    connect(this, &PlaylistPanel::nextClicked, &model, &PlaylistModel::NextLabelClick);
    connect(this, &PlaylistPanel::removeClicked, &model, &PlaylistModel::RemoveLabelClick);

    connect(m_moveUp, &QAction::triggered, &model, &PlaylistModel::MoveUp1Click);
    connect(m_moveDown, &QAction::triggered, &model, &PlaylistModel::MoveDown1Click);
    connect(m_openInEditor, &QAction::triggered, &model, &PlaylistModel::OpeninEditor1Click);
    connect(m_removeSong, &QAction::triggered, &model, &PlaylistModel::RemoveSong1Click);

    // Double-click and Enter share one handler, and that handler needs a selected row.
    connect(m_playList, &QListWidget::itemDoubleClicked, this, &PlaylistPanel::PlayListDblClick);
    connect(m_playList, &PlaylistView::playRequested, this, &PlaylistPanel::PlayListDblClick);
    connect(m_playList, &PlaylistView::removeRequested, &model, &PlaylistModel::RemoveLabelClick);
    connect(m_playList, &PlaylistView::renameRequested, &model, [&model] { model.startRename(); });
    connect(m_playList, &PlaylistView::filesDropped, &model,
            [&model](const QStringList& paths) { model.dropFiles(paths); });
    connectModel();
    // The model may already hold rows, so the list is refilled and its selection shown once after
    // the wiring.
    rebuildRows();
}

void PlaylistPanel::connectModel()
{
    PlaylistModel& model = *m_model;
    connect(&model, &PlaylistModel::rowsReset, this, &PlaylistPanel::rebuildRows);
    connect(&model, &PlaylistModel::rowsInserted, this, [this](int first, int count) {
        // The rollback sets the flag and restores it when the lambda ends. Selection signals from
        // the inserts are then ignored by takeSelection.
        const QScopedValueRollback mirroring(m_showingSelection, true);
        for (int i = first; i < first + count; ++i) {
            auto* item = new QListWidgetItem;
            // The model already holds these rows when it signals. Example: first 2 and count 3 put
            // new items at 2, 3 and 4, in increasing order.
            m_playList->insertItem(i, item);
            fillRow(item, i);
        }
    });
    connect(&model, &PlaylistModel::rowRemoved, this, [this](int index) {
        const QScopedValueRollback mirroring(m_showingSelection, true);
        // takeItem only unlinks the item from the list, so it has to be deleted here.
        delete m_playList->takeItem(index);
    });
    connect(&model, &PlaylistModel::rowChanged, this,
            [this](int index) { fillRow(m_playList->item(index), index); });
    connect(&model, &PlaylistModel::marksChanged, this, [this] {
        // Any row's playing flag may have changed, so every row is refilled.
        for (int i = 0; i < m_playList->count(); ++i)
            fillRow(m_playList->item(i), i);
    });
    connect(&model, &PlaylistModel::selectionChanged, this, &PlaylistPanel::showSelection);
    connect(&model, &PlaylistModel::renameRequested, this, [this](int index) {
        QListWidgetItem* item = m_playList->item(index);
        m_playList->scrollToItem(item);
        // Opens the delegate's line edit on the row. Ending the edit reaches PlayListEdited
        // through the delegate.
        m_playList->editItem(item);
    });
}

void PlaylistPanel::fillRow(QListWidgetItem* item, int index)
{
    if (!item) return;
    const PlaylistRow& row = m_model->row(index);
    const int image = row.playing ? 1 : 0;
    item->setText(row.displayName);
    item->setToolTip(row.fileName);
    item->setIcon(m_rowIcons[image]);
    // Records beside the icon which of the two row pictures is shown (0 or 1).
    item->setData(ImageIndexRole, image);
    item->setForeground(row.playing ? QBrush(PlayingText) : QBrush());
    // The view opens a rename on an item only if the item is editable, both through editItem and a
    // second click.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void PlaylistPanel::rebuildRows()
{
    {
        // The block ends the rollback before showSelection, which sets the flag again itself.
        const QScopedValueRollback mirroring(m_showingSelection, true);
        m_playList->clear();
        for (int i = 0; i < m_model->rowCount(); ++i) {
            // Constructing an item with the list as parent appends it.
            auto* item = new QListWidgetItem(m_playList);
            fillRow(item, i);
        }
    }
    showSelection();
}

void PlaylistPanel::showSelection()
{
    if (!m_model) return;
    const QList<int> rows = m_model->selectedRows();
    // Example: the user selects rows 1 and 3, takeSelection sends [1, 3], and the model's echo
    // finds [1, 3] here and leaves the view alone.
    if (selectedRows() == rows) return; // the user's own change, taken back from the model
    const QScopedValueRollback mirroring(m_showingSelection, true);
    QItemSelection selection;
    for (const int row : rows) {
        const QModelIndex index = m_playList->model()->index(row, 0);
        selection.select(index, index);
    }
    // ClearAndSelect replaces the whole selection. An empty list from the model clears it.
    m_playList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QList<int> PlaylistPanel::selectedRows() const
{
    QList<int> rows;
    // The list has a single column, so each selected row gives one index. The order isn't fixed,
    // hence the sort.
    for (const QModelIndex& index : m_playList->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PlaylistPanel::takeSelection()
{
    // The view's selection signal fires while the panel copies in the model's selection. The flag
    // stops that echo here.
    if (m_showingSelection || !m_model) return;
    m_model->setSelection(selectedRows());
}

void PlaylistPanel::showRow(int index)
{
    // An out-of-range index finds no item and scrolls nothing.
    if (QListWidgetItem* item = m_playList->item(index)) m_playList->scrollToItem(item);
}

// ---------------------------------------------------------------------------
// Handlers

void PlaylistPanel::AddLabelClick()
{
    if (!m_model) return;
    // An empty answer means the dialog was cancelled. The one path is passed as a single-entry
    // list.
    if (const auto path = m_questions->songToAdd(window())) m_model->AddLabelClick({*path});
}

void PlaylistPanel::LoadLabelClick()
{
    if (!m_model) return;
    const auto path = m_questions->playlistToLoad(window());
    if (!path) return;
    // The error goes out as a signal; PlaylistConnection shows it once this click has been
    // handled.
    if (const auto error = m_model->LoadPlayList(*path)) Q_EMIT errorOccurred(*error);
}

void PlaylistPanel::SaveLabelClick()
{
    if (!m_model) return;
    const auto path = m_questions->playlistToSave(window());
    if (!path) return;
    if (const auto error = m_model->SavePlayList(*path)) Q_EMIT errorOccurred(*error);
}

void PlaylistPanel::PlayListDblClick()
{
    // With no selected row, nothing plays and the focus stays on the list.
    if (!m_model || !m_model->firstSelectedRow()) return;
    m_model->PlayListDblClick();
    // The song plays: the keys go back to the window, so that the next Enter
    // writes a lyric into it as everywhere else, instead of starting it again.
    // A click on a row hands them to the list once more.
    m_playList->clearFocus();
}

void PlaylistPanel::PlayListContextPopup(const QPoint& globalPos)
{
    // The model answers whether the popup may open.
    if (!m_model || !m_model->PlayListContextPopup()) return;
    m_popup->popup(globalPos);
}

void PlaylistPanel::PlayListEdited(const QPersistentModelIndex& index, QString caption)
{
    // The persistent index becomes invalid if its row was removed during the rename. The typed
    // caption is then dropped.
    if (!m_model || !index.isValid()) return;
    m_model->PlayListEdited(index.row(), caption);
}

} // namespace velmora
