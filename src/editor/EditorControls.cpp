// The song editor's controls: the band bar with the tool bar and the timeline
// band, the instruction table and the status bar, laid out as the window shows
// them, and the tool bar's icons. What the controls do is in EditorUnit.cpp.
#include "EditorUnit.h"

#include "Artwork.h"
#include "BandBar.h"
#include "EditorQuestions.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using velmora::Timeline;
namespace artwork = velmora::artwork;

namespace {

// Window and control sizes in pixels; the window is resized to WindowSize once, when it is built.
constexpr QSize WindowSize{642, 480};
constexpr QSize ButtonSize{60, 44};
constexpr int TimelineBandHeight = 30;
constexpr int BarColumnWidth = 50;
constexpr int TypeColumnWidth = 130;
constexpr QSize EnlargeButtonSize{25, 19};

// One tool bar button: the action slot it fills, object name, caption, tool tip, icon, the slot it
// triggers, and whether a separator goes before it.
struct ButtonDef
{
    TEditorForm::Button button;
    const char* objectName;
    const char* caption;
    const char* hint;
    int icon; // index into artwork::EditorIconFiles
    void (TEditorForm::*handler)();
    bool separatorBefore;
};

// Array order is tool bar order; each entry's button value picks its m_actions slot, so it need
// not follow the enum. Separators come before Tempo, Delete and Properties, which splits the bar
// into four groups.
constexpr std::array<ButtonDef, TEditorForm::ButtonCount> Buttons{{
    {TEditorForm::Button::New, "NewButton", "New", "New Song", 4, &TEditorForm::NewButtonClick,
     false},
    {TEditorForm::Button::Open, "OpenButton", "Open", "Open Song", 1, &TEditorForm::OpenButtonClick,
     false},
    {TEditorForm::Button::Save, "SaveButton", "Save", "Save Song", 2, &TEditorForm::SaveButtonClick,
     false},
    {TEditorForm::Button::ToPlayList, "ToPlayListButton", "To PlayList",
     "Save, send to PlayList and close", 8, &TEditorForm::ToPlayListButtonClick, false},
    {TEditorForm::Button::Tempo, "TempoButton", "Tempo", "Change Tempo", 3,
     &TEditorForm::TempoButtonClick, true},
    {TEditorForm::Button::Time, "TimeSignature", "Time", "Change Time Signature", 7,
     &TEditorForm::TimeSignatureClick, false},
    {TEditorForm::Button::Lyrics, "LyricsButton", "Lyrics", "Add Lyrics", 0,
     &TEditorForm::LyricsButtonClick, false},
    {TEditorForm::Button::Instrument, "InstrumentButton", "Instrument", "Change Instrument", 9,
     &TEditorForm::InstrumentButtonClick, false},
    {TEditorForm::Button::Delete, "DeleteButton", "Delete", "Delete Instruction(s)", 6,
     &TEditorForm::DeleteButtonClick, true},
    {TEditorForm::Button::Properties, "PropertiesButton", "Properties", "Song Properties", 5,
     &TEditorForm::PropertiesButtonClick, true},
}};

// Tells the editor when an in-place edit of a position starts and ends, which
// is what keeps the Delete key from deleting rows while the user edits text.
class PositionDelegate : public QStyledItemDelegate
{
public:
    // Holds a plain pointer to the form; it is parented to the table, which the form owns, so the
    // form outlives it.
    PositionDelegate(TEditorForm& form, QObject* parent)
        : QStyledItemDelegate(parent), m_form(&form)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Reported before the editor widget exists, so the form already counts as editing when
        // that widget takes focus.
        m_form->EditorEditing();
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // The end is reported only after the editor widget is gone, so a key arriving while it
        // closes still counts as editing.
        QStyledItemDelegate::destroyEditor(editor, index);
        m_form->editorEndEditing();
    }

private:
    TEditorForm* m_form;
};

} // namespace

// Order matters: the band bar must exist before the tool bar and timeline band, which are parented
// to it; setModel creates the selection model that the connections below use; and refreshTimeline
// runs last, once its controls exist.
void TEditorForm::buildWindow()
{
    setObjectName(QStringLiteral("EditorForm"));
    // Qt::Window makes the form a top-level window even though it has a parent, and WA_QuitOnClose
    // off keeps closing it from ending the application.
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(velmora::editorFont());
    resize(WindowSize);

    m_coolBar = new velmora::BandBar(m_runtimeDir, this);
    buildToolBar();
    m_coolBar->addBand(m_toolBar);
    m_coolBar->addBand(buildTimelineBand());

    m_editor = new QTableView(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setModel(&m_document.table());
    m_editor->setShowGrid(true);
    // The theme's own grid colour nearly vanishes into the dark table.
    m_editor->setStyleSheet(QStringLiteral("QTableView#Editor { gridline-color: #29452a; }"));
    // Whole rows are selected, several at a time with Shift or Ctrl, which is what Delete acts on.
    m_editor->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_editor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_editor->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    // Only the bar column gets the delegate, so only edits of a position are reported to the form.
    m_editor->setItemDelegateForColumn(velmora::InstructionTable::BarColumn,
                                       new PositionDelegate(*this, m_editor));
    m_editor->verticalHeader()->hide();
    // Row height follows the font: its line height plus 6 pixels.
    m_editor->verticalHeader()->setDefaultSectionSize(m_editor->fontMetrics().height() + 6);
    m_editor->horizontalHeader()->setHighlightSections(false);
    m_editor->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editor->horizontalHeader()->setStretchLastSection(true);
    m_editor->setColumnWidth(velmora::InstructionTable::BarColumn, BarColumnWidth);
    m_editor->setColumnWidth(velmora::InstructionTable::TypeColumn, TypeColumnWidth);
    m_editor->setWordWrap(false);
    // The form's own eventFilter sees the table's events, which is where Delete is handled as a
    // table key.
    m_editor->installEventFilter(this);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_coolBar);
    // Stretch factor 1 gives the table all spare height; the band bar and status bar keep their
    // natural heights.
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_statusBar);

    // QUndoStack makes these actions enable and relabel themselves as the stack changes. Adding
    // them to the form makes their shortcuts work anywhere in this window.
    m_undoAction = m_document.undoStack().createUndoAction(this, QStringLiteral("Undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = m_document.undoStack().createRedoAction(this, QStringLiteral("Redo"));
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    addAction(m_undoAction);
    addAction(m_redoAction);

    // A change to the table or to the selection moves the timeline to the first
    // selected row; a sort is the table's own business.
    const auto& table = m_document.table();
    connect(m_editor->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TEditorForm::EditorChange);
    connect(&table, &QAbstractItemModel::rowsInserted, this, &TEditorForm::EditorChange);
    connect(&table, &QAbstractItemModel::layoutChanged, this, &TEditorForm::EditorChange);
    connect(&table, &QAbstractItemModel::dataChanged, this, &TEditorForm::EditorChange);
    connect(&table, &velmora::InstructionTable::positionEdited, this, &TEditorForm::EditorEdited);

    connect(&m_document, &velmora::SongDocument::captionChanged, this,
            [this] { setWindowTitle(m_document.caption()); });
    // Set once here, since captionChanged fires only on later changes.
    setWindowTitle(m_document.caption());

    connect(&m_timeline, &Timeline::changed, this, &TEditorForm::refreshTimeline);
    refreshTimeline();
}

void TEditorForm::buildToolBar()
{
    // Parented to m_coolBar, so buildWindow must create the band bar first.
    m_toolBar = new QToolBar(m_coolBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(artwork::EditorIconSize);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Ten captions under 60-pixel buttons fit the window's width only in a face
    // as narrow as Tahoma; DejaVu Sans Condensed has its widths. Set on each
    // button, since the tool bar's style sheet stops fonts from passing down.
    QFont captions = velmora::editorFont();
    captions.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Tahoma")});
    captions.setPixelSize(10);
    // The band's picture shows through.
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; "
                                            "spacing: 0px; padding: 2px 2px; }"));

    // For each definition an action is created, its tool button styled, and the action stored
    // under its button slot for action() to find.
    for (const ButtonDef& def : Buttons) {
        if (def.separatorBefore) m_toolBar->addSeparator();
        auto* a = new QAction(QString::fromLatin1(def.caption), this);
        a->setObjectName(QString::fromLatin1(def.objectName));
        a->setToolTip(QString::fromLatin1(def.hint));
        connect(a, &QAction::triggered, this, def.handler);
        m_toolBar->addAction(a);
        // widgetForAction returns the button the tool bar made for the action; the cast yields
        // null for anything else, in which case only the action is set up.
        if (auto* b = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a))) {
            b->setObjectName(QString::fromLatin1(def.objectName));
            b->setMinimumSize(ButtonSize);
            b->setFont(captions);
            b->setAutoRaise(true);
        }
        // FormCreate and refreshTimeline reach the actions through this array, so every slot must
        // be filled before they run.
        m_actions[std::size_t(def.button)] = a;
    }
    // Shortcuts every editor has; Delete stays a key of the table, so that it
    // never reaches past the text of an in-place edit.
    action(Button::New)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    action(Button::Open)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action(Button::Save)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
}

QWidget* TEditorForm::buildTimelineBand()
{
    // Returned to buildWindow, which adds it as the bar's second band; its fixed 30-pixel height
    // keeps the band bar from growing.
    auto* band = new QWidget(m_coolBar);
    band->setObjectName(QStringLiteral("Panel1"));
    band->setFixedHeight(TimelineBandHeight);

    auto* label = new QLabel(QStringLiteral("Timeline:"), band);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);

    m_posScroll = new QScrollBar(Qt::Horizontal, band);
    m_posScroll->setObjectName(QStringLiteral("PosScroll"));
    m_posScroll->setToolTip(QStringLiteral("Timeline"));
    // Both a click and a page step move one bar.
    m_posScroll->setSingleStep(1);
    m_posScroll->setPageStep(1);

    // No range is set here; refreshTimeline sets it to FirstBar..limit.
    m_posEdit = new QSpinBox(band);
    m_posEdit->setObjectName(QStringLiteral("PosEdit"));
    m_posEdit->setToolTip(QStringLiteral("Bar count"));
    m_posEdit->setMinimumWidth(54);
    m_posEdit->setAlignment(Qt::AlignRight);

    auto* slash = new QLabel(QStringLiteral("/"), band);
    slash->setObjectName(QStringLiteral("Label2"));
    // A black-weight face so the slash between bar and beat stands out; DejaVu Sans when Arial
    // Black is missing.
    QFont heavy;
    heavy.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")});
    heavy.setPointSize(13);
    heavy.setWeight(QFont::Black);
    slash->setFont(heavy);

    m_beatEdit = new QSpinBox(band);
    m_beatEdit->setObjectName(QStringLiteral("BeatEdit"));
    m_beatEdit->setToolTip(QStringLiteral("Beat in bar"));
    // Unlike the bar box, the beat range is fixed by Timeline and never refreshed.
    m_beatEdit->setRange(Timeline::FirstBeat, Timeline::LastBeat);
    m_beatEdit->setMinimumWidth(48);
    m_beatEdit->setAlignment(Qt::AlignRight);

    m_enlargeButton = new QToolButton(band);
    m_enlargeButton->setObjectName(QStringLiteral("EnlargeButton"));
    m_enlargeButton->setToolTip(QStringLiteral("Enlarge Timeline"));
    m_enlargeButton->setArrowType(Qt::RightArrow);
    m_enlargeButton->setFixedSize(EnlargeButtonSize);

    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(8, 2, 8, 3);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(m_posScroll, 1);
    layout->addSpacing(2);
    layout->addWidget(m_posEdit);
    layout->addWidget(slash);
    layout->addWidget(m_beatEdit);
    layout->addWidget(m_enlargeButton);

    // Both spin boxes share one slot, which reads the bar and the beat together; the scroll bar
    // has its own.
    connect(m_posScroll, &QScrollBar::valueChanged, this, &TEditorForm::PosScrollChange);
    connect(m_posEdit, &QSpinBox::valueChanged, this, &TEditorForm::PosEditChange);
    connect(m_beatEdit, &QSpinBox::valueChanged, this, &TEditorForm::PosEditChange);
    connect(m_enlargeButton, &QToolButton::clicked, this, &TEditorForm::EnlargeButtonClick);
    return band;
}

// Needs the actions built first. Icons are read in file order; at the first unreadable file an
// error is shown and reading stops. Example: if file 3 fails, icons 0 to 2 are set and every
// button whose icon index is 3 or more, such as Tempo with 3 or Delete with 6, gets an empty icon.
void TEditorForm::FormCreate()
{
    // The splash callback may be unset, so it is only called when present.
    if (m_splashText) m_splashText(QStringLiteral("Loading icons..."));
    // The image list in file order; an icon that cannot be read is reported,
    // and the window goes on with the icons read before it.
    std::array<QIcon, artwork::EditorIconFiles.size()> icons;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const QString path = velmora::runtimeFile(m_runtimeDir, artwork::EditorIconFiles[i]);
        const QPixmap picture(path);
        if (picture.isNull()) {
            m_questions.showError(
                this,
                QStringLiteral("Cannot read the icon \"%1\".").arg(QDir::toNativeSeparators(path)));
            break;
        }
        icons[i] = QIcon(picture);
    }
    // Runs even after a failure; unread entries are default QIcons, so those buttons show their
    // caption alone.
    for (const ButtonDef& def : Buttons)
        action(def.button)->setIcon(icons[std::size_t(def.icon)]);
}

QToolButton* TEditorForm::button(Button b) const
{
    // Null if the tool bar has no QToolButton for the action.
    return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action(b)));
}

void TEditorForm::refreshTimeline()
{
    // The controls show the timeline; setting them is not the user moving them.
    const QSignalBlocker blockScroll(m_posScroll);
    const QSignalBlocker blockBar(m_posEdit);
    const QSignalBlocker blockBeat(m_beatEdit);
    // Ranges are reset only when the limit changed; for example, a limit of 40 gives both controls
    // FirstBar..40. Only the maximum is compared, since the minimum is always FirstBar.
    if (m_posScroll->maximum() != m_timeline.limit())
        m_posScroll->setRange(Timeline::FirstBar, m_timeline.limit());
    if (m_posEdit->maximum() != m_timeline.limit())
        m_posEdit->setRange(Timeline::FirstBar, m_timeline.limit());
    // Only what differs, so a value being typed keeps its cursor.
    if (m_posScroll->value() != m_timeline.Bar()) m_posScroll->setValue(m_timeline.Bar());
    if (m_posEdit->value() != m_timeline.Bar()) m_posEdit->setValue(m_timeline.Bar());
    if (m_beatEdit->value() != m_timeline.Beat()) m_beatEdit->setValue(m_timeline.Beat());
    // Time Signature is usable only where the timeline allows it.
    action(Button::Time)->setEnabled(m_timeline.timeEnabled());
}

void TEditorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centres on the first show only, so a window the user moved stays put when shown again.
    if (m_centred) return;
    m_centred = true;
    // frameGeometry includes the window frame, so the whole window, not just its contents, is
    // centred in the primary screen's available area; with no primary screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
