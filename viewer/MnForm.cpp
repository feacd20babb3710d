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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <utility>

#include "browser/BrForm.h"
#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "library/TextureModel.h"
#include "platform/FileServices.h"
#include "platform/qt/ApplicationTitle.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"
#include "viewer/VirtualKeys.h"
#include "viewer/WindowCaption.h"

namespace {

constexpr int OuterWidth = 823;
constexpr int OuterHeight = 540;
constexpr int InitialImageSide = 105;
const QColor ScrollBoxColour(160, 160, 164);

QAction* AddItem(QMenu* menu, const char* caption, const QList<QKeySequence>& shortcuts, bool enabled = true) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setShortcuts(shortcuts);
    action->setEnabled(enabled);
    return action;
}

}  // namespace

TRuvOruraz::TRuvOruraz(const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent),
      Model(std::make_unique<TextureModel>(TextureModelSettingsFromEnvironment())),
      FileIndex(Model->FileIndex),
      FileList(Model->FileList) {
    BuildComponents();
    BuildMenu();
    FormCreate(arguments);
}

TRuvOruraz::~TRuvOruraz() {
    // The rows go before the texture they were built from.
    RgbRows.clear();
    if (Loader) {
        const TexturePtr shown(std::exchange(Loader->Texture, nullptr));
    }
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

    File1 = MainMenu->addMenu(QStringLiteral("File"));
    Open1 = AddItem(File1, "Open", {QKeySequence(Qt::CTRL | Qt::Key_O)});
    Save1 = AddItem(File1, "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, false);
    SaveAss1 = File1->addMenu(QStringLiteral("Save Ass"));
    inPaa1 = AddItem(SaveAss1, "PAA", {QKeySequence(Qt::Key_1)}, false);
    inBMP1 = AddItem(SaveAss1, "BMP", {QKeySequence(Qt::Key_2)});
    inTGA1 = AddItem(SaveAss1, "TGA", {QKeySequence(Qt::Key_3)});
    inJPG1 = AddItem(SaveAss1, "JPG", {QKeySequence(Qt::Key_4)}, false);
    Browserwithsubdir1 = AddItem(File1, "Browse with subdir", {QKeySequence(Qt::CTRL | Qt::Key_B)});
    File1->addSeparator();
    Associate1 = AddItem(File1, "Associate", {});
    File1->addSeparator();
    Exit1 = AddItem(File1, "Exit", {QKeySequence(Qt::Key_Escape)});

    Edit1 = MainMenu->addMenu(QStringLiteral("Edit"));
    Copy1 = AddItem(Edit1, "Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)});

    Options1 = MainMenu->addMenu(QStringLiteral("View"));
    ShowRGB1 = AddItem(Options1, "Show RGB", {QKeySequence(Qt::Key_Z)});
    ShowAlpha1 = AddItem(Options1, "Show Alpha", {QKeySequence(Qt::Key_A)});
    ShowRGB1->setCheckable(true);
    ShowAlpha1->setCheckable(true);
    Options1->addSeparator();
    // Return is the main keyboard's Enter; Key_Enter the numpad's.
    Maximize1 = AddItem(Options1, "Maximize", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Options1->addSeparator();
    FirstFile1 = AddItem(Options1, "First File", {QKeySequence(Qt::Key_Home)});
    LastFile1 = AddItem(Options1, "Last File", {QKeySequence(Qt::Key_End)});
    nextFile1 = AddItem(Options1, "Next File", {QKeySequence(Qt::Key_Right)});
    prevFile1 = AddItem(Options1, "Prev File", {QKeySequence(Qt::Key_Left)});
    Options1->addSeparator();
    // The "=/+" key gives Key_Equal on most layouts and Key_Plus on some.
    SizeIn1 = AddItem(Options1, "Size In", {QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Plus)});
    SizeOut1 = AddItem(Options1, "Size Out", {QKeySequence(Qt::Key_Minus)});

    About1 = MainMenu->addMenu(QStringLiteral("About"));
    Credit1 = AddItem(About1, "Vorel RuvOruraz, by its authors", {});
    forCommunity1 = AddItem(About1, "for Community", {});

    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(Browserwithsubdir1, &QAction::triggered, this, [this] { Browserwithsubdir1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(ShowRGB1, &QAction::triggered, this, [this] { ShowRGB1Click(); });
    connect(ShowAlpha1, &QAction::triggered, this, [this] { ShowAlpha1Click(); });
    connect(Maximize1, &QAction::triggered, this, [this] { Maximize1Click(); });
    connect(FirstFile1, &QAction::triggered, this, [this] { FirstFile1Click(); });
    connect(LastFile1, &QAction::triggered, this, [this] { LastFile1Click(); });
    connect(nextFile1, &QAction::triggered, this, [this] { nextFile1Click(); });
    connect(prevFile1, &QAction::triggered, this, [this] { prevFile1Click(); });
    connect(SizeIn1, &QAction::triggered, this, [this] { SizeIn1Click(); });
    connect(SizeOut1, &QAction::triggered, this, [this] { SizeOut1Click(); });
    connect(inTGA1, &QAction::triggered, this, [this] { inTGA1Click(); });
    connect(inBMP1, &QAction::triggered, this, [this] { inBMP1Click(); });
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    connect(Associate1, &QAction::triggered, this, [this] { Associate1Click(); });
}

void TRuvOruraz::FormCreate(const std::vector<std::string>& arguments) {
    SetApplicationTitle(windowTitle());
    DirPath = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    FileName.clear();
    LoadTime = 0;
    RenderTime = 0;
    Loaded = false;
    FileList.clear();
    Loader = std::make_unique<unTextureLoader>();
    ShowRGB1->setChecked(true);
    ShowAlpha1->setChecked(true);
    ShowAlpha = true;
    ShowRGB = true;
    if (!arguments.empty() && FileExists(arguments.front())) OpenFile(arguments.front());
}

void TRuvOruraz::FormKeyDown(int key) {
    if (key == VirtualKey::NumpadPlus) SizeIn1Click();
    else if (key == VirtualKey::NumpadMinus) SizeOut1Click();
}

void TRuvOruraz::ScrollBoxMouseWheelUp() { prevFile1Click(); }

void TRuvOruraz::FormMouseWheelDown() { nextFile1Click(); }

void TRuvOruraz::ShowRGB1Click() {
    ShowRGB = !ShowRGB;
    ShowRGB1->setChecked(ShowRGB);
    Redraw();
}

void TRuvOruraz::ShowAlpha1Click() {
    ShowAlpha = !ShowAlpha;
    ShowAlpha1->setChecked(ShowAlpha);
    Redraw();
}

void TRuvOruraz::Maximize1Click() {
    if (isMaximized()) showNormal();
    else showMaximized();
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
    for (int notches = Wheel.Add(angleDeltaY); notches != 0;) {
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
    if (PlacedOnScreen) return;
    PlacedOnScreen = true;
    // The outer size, frame included, is 823 x 540, centred on the desktop.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    resize(QSize(OuterWidth, OuterHeight) - frameExtra);
    if (QScreen* desktop = screen()) {
        QRect frame(QPoint(0, 0), QSize(OuterWidth, OuterHeight));
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}
