#include "EditorUnit.h"

#include "Artwork.h"
#include "BandBar.h"
#include "EditorQuestions.h"
#include "InputUnit.h"
#include "InstrumentUnit.h"
#include "PropertiesUnit.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
#include <QWindow>

using velmora::InputMode;
using velmora::Timeline;
namespace artwork = velmora::artwork;

namespace {

constexpr QSize WindowSize{642, 480};
constexpr QSize ButtonSize{60, 44};
constexpr int TimelineBandHeight = 30;
constexpr int BarColumnWidth = 50;
constexpr int TypeColumnWidth = 130;
constexpr QSize EnlargeButtonSize{25, 19};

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

QString toQString(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Tells the editor when an in-place edit of a position starts and ends, which
// is what keeps the Delete key from deleting rows while the user edits text.
class PositionDelegate : public QStyledItemDelegate
{
public:
    PositionDelegate(TEditorForm& form, QObject* parent)
        : QStyledItemDelegate(parent), m_form(&form)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        m_form->EditorEditing();
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
        m_form->editorEndEditing();
    }

private:
    TEditorForm* m_form;
};

void keepTransientFor(QWidget& dialog, QWidget& owner)
{
    // Parentless, but stacked with the editor.
    dialog.winId();
    owner.winId();
    if (dialog.windowHandle() && owner.windowHandle())
        dialog.windowHandle()->setTransientParent(owner.windowHandle());
}

} // namespace

TEditorForm::TEditorForm(TInputForm& input, velmora::EditorQuestions& questions,
                         const QString& runtimeDir, std::function<void(const QString&)> splashText,
                         QWidget* parent)
    : QWidget(parent), m_input(input), m_questions(questions), m_runtimeDir(runtimeDir),
      m_splashText(std::move(splashText)),
      m_instrumentForm(std::make_unique<TInstrumentForm>(runtimeDir)),
      m_propertiesForm(std::make_unique<TPropertiesForm>(runtimeDir))
{
    buildWindow();
    connectDialogs();
    FormCreate();
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::buildWindow()
{
    setObjectName(QStringLiteral("EditorForm"));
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
    m_editor->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_editor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_editor->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    m_editor->setItemDelegateForColumn(velmora::InstructionTable::BarColumn,
                                       new PositionDelegate(*this, m_editor));
    m_editor->verticalHeader()->hide();
    m_editor->verticalHeader()->setDefaultSectionSize(m_editor->fontMetrics().height() + 6);
    m_editor->horizontalHeader()->setHighlightSections(false);
    m_editor->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editor->horizontalHeader()->setStretchLastSection(true);
    m_editor->setColumnWidth(velmora::InstructionTable::BarColumn, BarColumnWidth);
    m_editor->setColumnWidth(velmora::InstructionTable::TypeColumn, TypeColumnWidth);
    m_editor->setWordWrap(false);
    m_editor->installEventFilter(this);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_coolBar);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_statusBar);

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
    setWindowTitle(m_document.caption());

    connect(&m_timeline, &Timeline::changed, this, &TEditorForm::refreshTimeline);
    refreshTimeline();
}

void TEditorForm::buildToolBar()
{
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

    for (const ButtonDef& def : Buttons) {
        if (def.separatorBefore) m_toolBar->addSeparator();
        auto* a = new QAction(QString::fromLatin1(def.caption), this);
        a->setObjectName(QString::fromLatin1(def.objectName));
        a->setToolTip(QString::fromLatin1(def.hint));
        connect(a, &QAction::triggered, this, def.handler);
        m_toolBar->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a))) {
            b->setObjectName(QString::fromLatin1(def.objectName));
            b->setMinimumSize(ButtonSize);
            b->setFont(captions);
            b->setAutoRaise(true);
        }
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
    m_posScroll->setSingleStep(1);
    m_posScroll->setPageStep(1);

    m_posEdit = new QSpinBox(band);
    m_posEdit->setObjectName(QStringLiteral("PosEdit"));
    m_posEdit->setToolTip(QStringLiteral("Bar count"));
    m_posEdit->setMinimumWidth(54);
    m_posEdit->setAlignment(Qt::AlignRight);

    auto* slash = new QLabel(QStringLiteral("/"), band);
    slash->setObjectName(QStringLiteral("Label2"));
    QFont heavy;
    heavy.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")});
    heavy.setPointSize(13);
    heavy.setWeight(QFont::Black);
    slash->setFont(heavy);

    m_beatEdit = new QSpinBox(band);
    m_beatEdit->setObjectName(QStringLiteral("BeatEdit"));
    m_beatEdit->setToolTip(QStringLiteral("Beat in bar"));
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

    connect(m_posScroll, &QScrollBar::valueChanged, this, &TEditorForm::PosScrollChange);
    connect(m_posEdit, &QSpinBox::valueChanged, this, &TEditorForm::PosEditChange);
    connect(m_beatEdit, &QSpinBox::valueChanged, this, &TEditorForm::PosEditChange);
    connect(m_enlargeButton, &QToolButton::clicked, this, &TEditorForm::EnlargeButtonClick);
    return band;
}

void TEditorForm::connectDialogs()
{
    m_input.addWindowBehind(this);
    connect(&m_input, &TInputForm::editorRowConfirmed, this,
            [this](const QString& instruction, const QString& value) {
                AddInstruction(m_timeline.Bar(), m_timeline.Beat(), instruction, value);
            });
    connect(&m_input, &TInputForm::retryRequested, this, [this](InputMode mode) {
        if (mode == InputMode::imTempo)
            TempoButtonClick();
        else if (mode == InputMode::imTimeSignature)
            TimeSignatureClick();
    });

    m_instrumentForm->addWindowBehind(this);
    connect(m_instrumentForm.get(), &TInstrumentForm::instrumentConfirmed, this,
            [this](const QString& name) {
                AddInstruction(m_timeline.Bar(), m_timeline.Beat(),
                               velmora::ChangeInstrumentText.toString(), name);
            });

    // The properties dialog edits the song's properties as the user types, and
    // its fields show them whatever changed them (a load, New).
    TPropertiesForm& p = *m_propertiesForm;
    connect(p.Artist(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setArtist);
    connect(p.Title(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setTitle);
    connect(p.Author(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setAuthor);
    connect(&m_document, &velmora::SongDocument::propertiesChanged, this, [this] {
        const velmora::SongProperties& props = m_document.properties();
        // Only what differs, so the field being typed in keeps its cursor.
        const auto show = [](QLineEdit* field, const QString& text) {
            if (field->text() != text) field->setText(text);
        };
        show(m_propertiesForm->Artist(), props.Artist);
        show(m_propertiesForm->Title(), props.Title);
        show(m_propertiesForm->Author(), props.Author);
    });

    keepTransientFor(*m_instrumentForm, *this);
    keepTransientFor(*m_propertiesForm, *this);
}

void TEditorForm::FormCreate()
{
    if (m_splashText) m_splashText(QStringLiteral("Loading icons..."));
    // The image list in file order; an icon that cannot be read is reported,
    // and the window goes on with the icons read before it.
    std::array<QIcon, artwork::EditorIconFiles.size()> icons;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const QString path = QDir(m_runtimeDir).filePath(toQString(artwork::EditorIconFiles[i]));
        const QPixmap picture(path);
        if (picture.isNull()) {
            m_questions.showError(
                this,
                QStringLiteral("Cannot read the icon \"%1\".").arg(QDir::toNativeSeparators(path)));
            break;
        }
        icons[i] = QIcon(picture);
    }
    for (const ButtonDef& def : Buttons)
        action(def.button)->setIcon(icons[std::size_t(def.icon)]);
}

QToolButton* TEditorForm::button(Button b) const
{
    return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action(b)));
}

// ---------------------------------------------------------------------------
// Operations

void TEditorForm::AddInstruction(int bar, int beat, const QString& type, const QString& value)
{
    m_document.AddInstruction(bar, beat, type, value);
}

bool TEditorForm::LoadSong(const QString& path)
{
    if (const auto error = m_document.LoadSong(path)) {
        m_questions.showError(this, *error);
        return false;
    }
    return true;
}

bool TEditorForm::SaveSong(const QString& path)
{
    if (const auto error = m_document.SaveSong(path)) {
        m_questions.showError(this, *error);
        return false;
    }
    return true;
}

bool TEditorForm::settleUnsavedChanges()
{
    if (!m_document.modified()) return true;
    switch (m_questions.askSaveChanges(this, m_document.displayName())) {
    case velmora::SaveChangesAnswer::Save:
        return saveOrAsk();
    case velmora::SaveChangesAnswer::Discard:
        return true;
    case velmora::SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool TEditorForm::openInEditor(const QString& path)
{
    show();
    raise();
    activateWindow();
    return settleUnsavedChanges() && LoadSong(path);
}

bool TEditorForm::saveOrAsk()
{
    if (!m_document.EditorFileName().isEmpty()) return SaveSong(m_document.EditorFileName());
    const QString proposed = m_document.proposedFileName();
    const QDir folder(songFolder());
    const auto path = m_questions.saveSongPath(
        this, proposed.isEmpty() ? folder.path() : folder.filePath(proposed));
    return path && SaveSong(*path);
}

QString TEditorForm::songFolder() const
{
    if (!m_document.EditorFileName().isEmpty())
        return QFileInfo(m_document.EditorFileName()).absolutePath();
    const QDir runtime(m_runtimeDir);
    if (runtime.exists(QStringLiteral("songs"))) return runtime.filePath(QStringLiteral("songs"));
    return runtime.path();
}

// ---------------------------------------------------------------------------
// Tool bar

void TEditorForm::NewButtonClick()
{
    if (!settleUnsavedChanges()) return;
    m_document.newSong(); // the timeline stays where it is
}

void TEditorForm::OpenButtonClick()
{
    if (!settleUnsavedChanges()) return;
    if (const auto path = m_questions.openSongPath(this, songFolder())) LoadSong(*path);
}

void TEditorForm::SaveButtonClick()
{
    saveOrAsk();
}

void TEditorForm::ToPlayListButtonClick()
{
    if (!saveOrAsk()) return; // cancelled or failed: the window stays as it is
    Q_EMIT sendToPlayList(m_document.EditorFileName());
    hide();
}

void TEditorForm::TempoButtonClick()
{
    m_input.ask(velmora::tempoRequest(m_timeline.Position()));
}

void TEditorForm::TimeSignatureClick()
{
    m_input.ask(velmora::timeSignatureRequest(m_timeline.Position()));
}

void TEditorForm::LyricsButtonClick()
{
    m_input.ask(velmora::editorLyricsRequest(m_timeline.Position()));
}

void TEditorForm::InstrumentButtonClick()
{
    // The list keeps its last choice.
    m_instrumentForm->setWindowTitle(QStringLiteral("Change instrument at ") +
                                     m_timeline.Position());
    m_instrumentForm->show();
    m_instrumentForm->raise();
    m_instrumentForm->activateWindow();
}

void TEditorForm::PropertiesButtonClick()
{
    m_propertiesForm->show();
    m_propertiesForm->raise();
    m_propertiesForm->activateWindow();
}

void TEditorForm::DeleteButtonClick()
{
    QList<int> rows;
    for (const QModelIndex& i : m_editor->selectionModel()->selectedRows())
        rows.append(i.row());
    m_document.deleteRows(rows);
}

// ---------------------------------------------------------------------------
// Timeline

void TEditorForm::PosScrollChange()
{
    m_timeline.scrollTo(m_posScroll->value());
}

void TEditorForm::PosEditChange()
{
    m_timeline.moveTo(m_posEdit->value(), m_beatEdit->value());
}

void TEditorForm::EnlargeButtonClick()
{
    m_timeline.EnlargeButtonClick();
}

void TEditorForm::refreshTimeline()
{
    // The controls show the timeline; setting them is not the user moving them.
    const QSignalBlocker blockScroll(m_posScroll);
    const QSignalBlocker blockBar(m_posEdit);
    const QSignalBlocker blockBeat(m_beatEdit);
    if (m_posScroll->maximum() != m_timeline.limit())
        m_posScroll->setRange(Timeline::FirstBar, m_timeline.limit());
    if (m_posEdit->maximum() != m_timeline.limit())
        m_posEdit->setRange(Timeline::FirstBar, m_timeline.limit());
    // Only what differs, so a value being typed keeps its cursor.
    if (m_posScroll->value() != m_timeline.Bar()) m_posScroll->setValue(m_timeline.Bar());
    if (m_posEdit->value() != m_timeline.Bar()) m_posEdit->setValue(m_timeline.Bar());
    if (m_beatEdit->value() != m_timeline.Beat()) m_beatEdit->setValue(m_timeline.Beat());
    action(Button::Time)->setEnabled(m_timeline.timeEnabled());
}

// ---------------------------------------------------------------------------
// The table

void TEditorForm::EditorChange()
{
    const QModelIndexList selected = m_editor->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    int first = selected.constFirst().row();
    for (const QModelIndex& i : selected)
        first = std::min(first, i.row());
    if (const auto p = velmora::parsePosition(m_document.table().row(first).Position))
        m_timeline.moveTo(p->bar, p->beat);
}

void TEditorForm::EditorEditing()
{
    m_inPlaceEditing = true;
}

void TEditorForm::editorEndEditing()
{
    m_inPlaceEditing = false;
}

void TEditorForm::EditorEdited(int row, const QString& text)
{
    if (const auto error = m_document.editPosition(row, text)) {
        // The view is still committing the edit; the box waits until it is done.
        QMetaObject::invokeMethod(
            this, [this, message = *error] { m_questions.showError(this, message); },
            Qt::QueuedConnection);
    }
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (!m_inPlaceEditing) DeleteButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TEditorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_centred) return;
    m_centred = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
