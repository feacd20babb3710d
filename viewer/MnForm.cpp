// TRuvOruraz: components, menu, start-up state, keys, wheel and the window's
// own commands.
#include "viewer/MnForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <utility>

#include "browser/BrForm.h"
#include "export/ExportPath.h"
#include "library/TextureModel.h"
#include "platform/FileServices.h"
#include "platform/qt/ApplicationTitle.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/qt/WindowPlacement.h"
#include "viewer/FileWrites.h"
#include "viewer/FurtherLevels.h"
#include "viewer/OpenDialogFilters.h"
#include "viewer/PicturePreviews.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"
#include "viewer/VirtualKeys.h"
#include "viewer/WindowCaption.h"
#include "viewer/WindowCommands.h"

namespace {

constexpr int OuterWidth = 823;
constexpr int OuterHeight = 540;
constexpr int InitialImageSide = 105;
const QColor ScrollBoxColour(160, 160, 164);

using MenuField = QMenu* TRuvOruraz::*;
using ItemField = QAction* TRuvOruraz::*;
using Handler = void (TRuvOruraz::*)();
using Command = std::function<void(WindowCommands&)>;
using Navigation = NavigationCommands;
using Exports = ExportCommands;
using LevelView = LevelViewCommands;
using Properties = PropertiesCommand;
using View = ViewCommands;
constexpr Handler Nothing = nullptr;

enum Availability { Enabled, Disabled };
enum CheckMark { NoCheck, Unchecked, Checked };  // the last two: checkable, and how it starts

// One row of the menu: a menu, a submenu, an item or a separator, in the
// order they appear. In is the menu the row goes in (null: the menu bar).
// The component fields keep the menu or item where the rest of the window
// reaches it; an item that nothing else names needs none.
struct MenuRow {
    MenuField In = nullptr;
    const char* Caption = nullptr;  // null: a separator
    QList<QKeySequence> Shortcuts;
    Availability State = Enabled;
    CheckMark Check = NoCheck;
    ItemField Item = nullptr;
    // What the item does: one of the window's own handlers, or a command
    // object's (WindowCommands.h); neither: nothing.
    Handler OnTrigger = nullptr;
    Command OnCommand = nullptr;
    MenuField Menu = nullptr;  // set for a menu or submenu row
};

MenuRow Menu(MenuField in, const char* caption, MenuField component) {
    return {in, caption, {}, Enabled, NoCheck, nullptr, nullptr, nullptr, component};
}

MenuRow Separator(MenuField in) { return {in, nullptr, {}, Enabled, NoCheck, nullptr, nullptr, nullptr, nullptr}; }

MenuRow Item(MenuField in, const char* caption, QList<QKeySequence> shortcuts, Availability state, CheckMark check,
             ItemField component, Handler handler) {
    return {in, caption, std::move(shortcuts), state, check, component, handler, nullptr, nullptr};
}

MenuRow Item(MenuField in, const char* caption, QList<QKeySequence> shortcuts, Availability state, CheckMark check,
             ItemField component, Command command) {
    return {in, caption, std::move(shortcuts), state, check, component, nullptr, command, nullptr};
}

// A command object's action, for a row.
Command Run(void (Navigation::*action)()) {
    return [action](WindowCommands& c) { (c.Navigation.*action)(); };
}
Command Run(void (Exports::*action)()) {
    return [action](WindowCommands& c) { (c.Exports.*action)(); };
}
Command Run(void (LevelView::*action)()) {
    return [action](WindowCommands& c) { (c.LevelView.*action)(); };
}
Command Run(void (Properties::*action)()) {
    return [action](WindowCommands& c) { (c.Properties.*action)(); };
}
Command Run(void (View::*action)()) {
    return [action](WindowCommands& c) { (c.View.*action)(); };
}

// The whole menu. A new item is one more row here.
const std::vector<MenuRow>& MenuRows() {
    using T = TRuvOruraz;
    static const std::vector<MenuRow> rows = {
        Menu(nullptr, "File", &T::File1),
        Item(&T::File1, "Open", {Qt::CTRL | Qt::Key_O}, Enabled, NoCheck, &T::Open1, Run(&Navigation::Open)),
        Item(&T::File1, "Save", {Qt::CTRL | Qt::Key_S}, Disabled, NoCheck, &T::Save1, Nothing),
        Menu(&T::File1, "Save Ass", &T::SaveAss1),
        // Enabled while a picture is on show (LoadCurrentFile).
        Item(&T::SaveAss1, "PAA", {Qt::Key_1}, Disabled, NoCheck, &T::inPaa1, Run(&Exports::ToPaa)),
        Item(&T::SaveAss1, "BMP", {Qt::Key_2}, Enabled, NoCheck, &T::inBMP1, Run(&Exports::ToBmp)),
        Item(&T::SaveAss1, "TGA", {Qt::Key_3}, Enabled, NoCheck, &T::inTGA1, Run(&Exports::ToTga)),
        Item(&T::SaveAss1, "JPG", {Qt::Key_4}, Disabled, NoCheck, &T::inJPG1, Nothing),
        Item(&T::SaveAss1, "PNG", {Qt::Key_5}, Enabled, NoCheck, &T::inPNG1, Run(&Exports::ToPng)),
        Item(&T::File1, "Browse with subdir", {Qt::CTRL | Qt::Key_B}, Enabled, NoCheck, &T::Browserwithsubdir1,
             &T::Browserwithsubdir1Click),
        Item(&T::File1, "Properties", {Qt::CTRL | Qt::Key_I}, Enabled, NoCheck, &T::Properties1,
             Run(&Properties::Show)),
        Separator(&T::File1),
        Item(&T::File1, "Associate", {}, Enabled, NoCheck, &T::Associate1, &T::Associate1Click),
        Separator(&T::File1),
        Item(&T::File1, "Exit", {Qt::Key_Escape}, Enabled, NoCheck, &T::Exit1, &T::Exit1Click),

        Menu(nullptr, "Edit", &T::Edit1),
        Item(&T::Edit1, "Copy", {Qt::CTRL | Qt::Key_C}, Enabled, NoCheck, &T::Copy1, Run(&Exports::Copy)),

        Menu(nullptr, "View", &T::Options1),
        Item(&T::Options1, "Show RGB", {Qt::Key_Z}, Enabled, Checked, &T::ShowRGB1, Run(&View::ShowRGB)),
        Item(&T::Options1, "Show Alpha", {Qt::Key_A}, Enabled, Checked, &T::ShowAlpha1, Run(&View::ShowAlpha)),
        Separator(&T::Options1),
        // Return is the main keyboard's Enter; Key_Enter the numpad's.
        Item(&T::Options1, "Maximize", {Qt::Key_Return, Qt::Key_Enter}, Enabled, NoCheck, &T::Maximize1,
             Run(&View::Maximize)),
        Separator(&T::Options1),
        Item(&T::Options1, "First File", {Qt::Key_Home}, Enabled, NoCheck, &T::FirstFile1, Run(&Navigation::First)),
        Item(&T::Options1, "Last File", {Qt::Key_End}, Enabled, NoCheck, &T::LastFile1, Run(&Navigation::Last)),
        Item(&T::Options1, "Next File", {Qt::Key_Right}, Enabled, NoCheck, &T::nextFile1, Run(&Navigation::Next)),
        Item(&T::Options1, "Prev File", {Qt::Key_Left}, Enabled, NoCheck, &T::prevFile1, Run(&Navigation::Previous)),
        Item(&T::Options1, "Thumbnails", {Qt::CTRL | Qt::Key_T}, Enabled, NoCheck, &T::Thumbnails1,
             &T::Thumbnails1Click),
        Separator(&T::Options1),
        // The "=/+" key gives Key_Equal on most layouts and Key_Plus on some.
        Item(&T::Options1, "Size In", {Qt::Key_Equal, Qt::Key_Plus}, Enabled, NoCheck, &T::SizeIn1, Run(&View::SizeIn)),
        Item(&T::Options1, "Size Out", {Qt::Key_Minus}, Enabled, NoCheck, &T::SizeOut1, Run(&View::SizeOut)),

        Menu(nullptr, "Inspect", &T::Inspect1),
        Item(&T::Inspect1, "Next Level", {Qt::Key_PageDown}, Enabled, NoCheck, &T::NextLevel1,
             Run(&LevelView::NextLevel)),
        Item(&T::Inspect1, "Prev Level", {Qt::Key_PageUp}, Enabled, NoCheck, &T::PrevLevel1, Run(&LevelView::PrevLevel)),
        Separator(&T::Inspect1),
        Item(&T::Inspect1, "Red Channel", {Qt::Key_R}, Enabled, Unchecked, &T::RedChannel1, Run(&LevelView::RedChannel)),
        Item(&T::Inspect1, "Green Channel", {Qt::Key_G}, Enabled, Unchecked, &T::GreenChannel1,
             Run(&LevelView::GreenChannel)),
        Item(&T::Inspect1, "Blue Channel", {Qt::Key_B}, Enabled, Unchecked, &T::BlueChannel1,
             Run(&LevelView::BlueChannel)),
        Item(&T::Inspect1, "Checkerboard", {Qt::Key_C}, Enabled, Unchecked, &T::Checkerboard1,
             Run(&LevelView::Checkerboard)),
        Separator(&T::Inspect1),
        Item(&T::Inspect1, "Fit to Window", {Qt::Key_F}, Enabled, Unchecked, &T::FitToWindow1,
             Run(&LevelView::FitToWindow)),
        Separator(&T::Inspect1),
        Item(&T::Inspect1, "Copy Pixel Value", {Qt::CTRL | Qt::SHIFT | Qt::Key_C}, Enabled, NoCheck,
             &T::CopyPixelValue1, Run(&LevelView::CopyPixelValue)),

        Menu(nullptr, "About", &T::About1),
        Item(&T::About1, "Vorel RuvOruraz, by its authors", {}, Enabled, NoCheck, &T::Credit1, Nothing),
        Item(&T::About1, "for Community", {}, Enabled, NoCheck, &T::forCommunity1, Nothing),
    };
    return rows;
}

}  // namespace

TRuvOruraz::TRuvOruraz(const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent),
      Model(std::make_unique<TextureModel>(TextureModelSettingsFromEnvironment())),
      Further(std::make_unique<FurtherLevels>(*Model)),
      Pictures(std::make_unique<PicturePreviews>()),
      Writes(std::make_unique<FileWrites>()),
      FileIndex(Model->FileIndex),
      FileList(Model->FileList) {
    commands_.reset(new WindowCommands{
        NavigationCommands(*Model, *this),
        ExportCommands(*Model, *this),
        LevelViewCommands(*Further, LevelViewSettings{LevelShown, Channel, Checkerboard, Fitted, Zoom}, *this),
        PropertiesCommand(*this, FormProperties, [this]() -> const ShownTextureFacts& { return ShownFacts(); }),
        ViewCommands(ViewSettings{ShowRGB, ShowAlpha, Zoom}, *this),
    });
    BuildComponents();
    BuildMenu();
    connect(Further.get(), &FurtherLevels::LevelReady, this,
            [this](int32_t index) { commands_->LevelView.ShowArrivedLevel(index); });
    connect(Further.get(), &FurtherLevels::LevelFailed, this,
            [this](int32_t index, LevelReadFailure failure) { commands_->LevelView.ReportLevelFailure(index, failure); });
    connect(this, &TRuvOruraz::PositionShown, this, [this] { commands_->Properties.Follow(); });
    connect(Pictures.get(), &PicturePreviews::StageReady, this, &TRuvOruraz::ShowArrivedPictureStage);
    FormCreate(arguments);
}

TRuvOruraz::~TRuvOruraz() {
    // The rows go before the texture and levels they were built from; the
    // model releases the texture on show as it goes.
    RgbRows.clear();
    Further->Reset(0);
}

void TRuvOruraz::BuildComponents() {
    setObjectName(QStringLiteral("RuvOruraz"));
    setWindowTitle(QString::fromLatin1(BaseCaption));
    resize(OuterWidth, OuterHeight);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    QPalette grey = ScrollBox->viewport()->palette();
    grey.setColor(QPalette::Window, ScrollBoxColour);
    ScrollBox->viewport()->setPalette(grey);
    ScrollBox->viewport()->setAutoFillBackground(true);

    Img = new RowImageView;
    Img->setObjectName(QStringLiteral("Img"));
    Img->resize(InitialImageSide, InitialImageSide);
    ScrollBox->setWidget(Img);
    // QScrollArea turns background filling on; the picture covers the whole
    // control, and without one the scroll box's grey shows through.
    Img->setAutoFillBackground(false);
    setCentralWidget(ScrollBox);
    // The readout follows the pointer over the picture without a button held.
    Img->setMouseTracking(true);
    setAcceptDrops(true);

    // The wheel steps through files wherever it turns; it never scrolls.
    for (QObject* part : {static_cast<QObject*>(ScrollBox), static_cast<QObject*>(ScrollBox->viewport()),
                          static_cast<QObject*>(Img), static_cast<QObject*>(ScrollBox->horizontalScrollBar()),
                          static_cast<QObject*>(ScrollBox->verticalScrollBar())})
        part->installEventFilter(this);

    StatusBar = new StatusPanels(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setSizeGripEnabled(true);
}

void TRuvOruraz::BuildMenu() {
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    for (const MenuRow& row : MenuRows()) {
        const QString caption = QString::fromLatin1(row.Caption);
        if (row.Menu) {
            this->*row.Menu = row.In ? (this->*row.In)->addMenu(caption) : MainMenu->addMenu(caption);
            continue;
        }
        QMenu* menu = this->*row.In;
        if (!row.Caption) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(caption);
        item->setShortcuts(row.Shortcuts);
        item->setEnabled(row.State == Enabled);
        item->setCheckable(row.Check != NoCheck);
        item->setChecked(row.Check == Checked);
        if (row.Item) this->*row.Item = item;
        if (const Handler handler = row.OnTrigger)
            connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        if (const Command& command = row.OnCommand)
            connect(item, &QAction::triggered, this, [this, command] { command(*commands_); });
    }
}

void TRuvOruraz::FormCreate(const std::vector<std::string>& arguments) {
    SetApplicationTitle(windowTitle());
    DirPath = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    FileName.clear();
    LoadTime = 0;
    RenderTime = 0;
    Loaded = false;
    FileList.clear();
    // Show RGB and Show Alpha are checked: their menu rows start them so.
    ShowAlpha = true;
    ShowRGB = true;
    if (!arguments.empty() && FileExists(arguments.front())) OpenFile(arguments.front());
}

void TRuvOruraz::FormKeyDown(int key) {
    if (key == VirtualKey::NumpadPlus) commands_->View.SizeIn();
    else if (key == VirtualKey::NumpadMinus) commands_->View.SizeOut();
}

void TRuvOruraz::ScrollBoxMouseWheelUp() { prevFile1Click(); }

void TRuvOruraz::FormMouseWheelDown() { nextFile1Click(); }

void TRuvOruraz::MarkLevelViewItems() {
    // A checkable item turns its own mark when triggered; the state decides.
    RedChannel1->setChecked(Channel == ChannelView::Red);
    GreenChannel1->setChecked(Channel == ChannelView::Green);
    BlueChannel1->setChecked(Channel == ChannelView::Blue);
    Checkerboard1->setChecked(Checkerboard);
    FitToWindow1->setChecked(Fitted);
}

void TRuvOruraz::MarkViewItems() {
    ShowRGB1->setChecked(ShowRGB);
    ShowAlpha1->setChecked(ShowAlpha);
}

void TRuvOruraz::Exit1Click() { close(); }

void TRuvOruraz::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The browser goes with the main window, so closing it ends the program
    // even while the browser is open.
    if (event->isAccepted() && FormBrowser) FormBrowser->close();
}

void TRuvOruraz::Browserwithsubdir1Click() {
    if (!FormBrowser) return;
    ConnectBrowser();
    FormBrowser->show();
    FormBrowser->raise();
    FormBrowser->activateWindow();
}

void TRuvOruraz::ConnectBrowser() {
    if (!FormBrowser) return;
    connect(FormBrowser, &TFormBrowser::FolderChosen, this, &TRuvOruraz::OpenFolderTree, Qt::UniqueConnection);
    connect(this, &TRuvOruraz::ScanProgressed, FormBrowser, &TFormBrowser::ShowScanProgress, Qt::UniqueConnection);
    connect(this, &TRuvOruraz::ScanRunning, FormBrowser, &TFormBrowser::OwnerScanning, Qt::UniqueConnection);
    FormBrowser->OwnerScanning(ScanInProgress());
}

bool TRuvOruraz::event(QEvent* event) {
    // The numpad's plus and minus belong to FormKeyDown, not to the Size In
    // and Size Out shortcuts that Qt would otherwise match them against.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = VirtualKeyCode(*static_cast<QKeyEvent*>(event));
        if (key == VirtualKey::NumpadPlus || key == VirtualKey::NumpadMinus) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void TRuvOruraz::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(VirtualKeyCode(*event));
    QMainWindow::keyPressEvent(event);
}

void TRuvOruraz::TurnWheel(int angleDeltaY) {
    for (int notches = wheel_.Add(angleDeltaY); notches != 0;) {
        if (notches > 0) {
            ScrollBoxMouseWheelUp();
            --notches;
        } else {
            FormMouseWheelDown();
            ++notches;
        }
    }
}

void TRuvOruraz::wheelEvent(QWheelEvent* event) {
    TurnWheel(event->angleDelta().y());
    event->accept();
}

bool TRuvOruraz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Img) {
        if (event->type() == QEvent::MouseMove) PointAt(static_cast<QMouseEvent*>(event)->position());
        else if (event->type() == QEvent::Leave) PointAt(std::nullopt);
    }
    if (watched == ScrollBox && event->type() == QEvent::Resize && Fitted) commands_->LevelView.FitZoomToArea();
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        TurnWheel(wheel->angleDelta().y());
        wheel->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TRuvOruraz::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placedOnScreen_) return;
    placedOnScreen_ = true;
    // On another screen the device pixel ratio may differ; the picture keeps
    // one pixel per device pixel.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { Img->FitToDevicePixels(); });
    // The outer size, frame included, is 823 x 540, centred on the desktop.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    resize(QSize(OuterWidth, OuterHeight) - frameExtra);
    CentreOnScreen(*this);
}

// What the commands see of the window.

bool TRuvOruraz::ShowsFile(const std::string& path) const { return (Loaded || PicturePending) && FileName == path; }

void TRuvOruraz::ReportOutcome(const QString& text) { SetPanelText(StatusPanel::Timings, text); }

QImage TRuvOruraz::PictureOnScreen() const { return Img->Picture(); }

bool TRuvOruraz::Confirm(const QString& title, const QString& question) {
    return ModalDialogs().AskYesNo(this, title, question);
}

QString TRuvOruraz::ReadoutText() const { return PanelText(StatusPanel::Readout); }

std::string TRuvOruraz::ExportPath(const std::string& ext) const { return ExportPathFor(FileName, ext); }

// The handlers by their menu items' names do what the items do.
void TRuvOruraz::Open1Click() { commands_->Navigation.Open(); }
void TRuvOruraz::nextFile1Click() { commands_->Navigation.Next(); }
void TRuvOruraz::prevFile1Click() { commands_->Navigation.Previous(); }
void TRuvOruraz::FirstFile1Click() { commands_->Navigation.First(); }
void TRuvOruraz::LastFile1Click() { commands_->Navigation.Last(); }
void TRuvOruraz::OpenListedFile(int32_t index, const std::string& path) {
    commands_->Navigation.OpenListed(index, path);
}
bool TRuvOruraz::SaveTga(const std::string& path) { return commands_->Exports.SaveTga(path); }
QImage TRuvOruraz::MakePicture() const { return commands_->Exports.MakePicture(); }
void TRuvOruraz::inTGA1Click() { commands_->Exports.ToTga(); }
void TRuvOruraz::inBMP1Click() { commands_->Exports.ToBmp(); }
void TRuvOruraz::Copy1Click() { commands_->Exports.Copy(); }
void TRuvOruraz::ShowRGB1Click() { commands_->View.ShowRGB(); }
void TRuvOruraz::ShowAlpha1Click() { commands_->View.ShowAlpha(); }
void TRuvOruraz::Maximize1Click() { commands_->View.Maximize(); }
void TRuvOruraz::SizeIn1Click() { commands_->View.SizeIn(); }
void TRuvOruraz::SizeOut1Click() { commands_->View.SizeOut(); }
