#pragma once
// How the viewer reports failure: a load failure is a modal "Error" box
// (through ModalDialogs) and then a word in the Position panel; export and
// copy results, TGA failures and empty levels included, are one line in the
// Timings panel. What the platform raises (a BMP that cannot be written,
// Associate, a picture too large to allocate) is thrown on to the exception
// box. Nothing is logged.
#include <QMainWindow>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/PicturePreviewWorker.h"
#include "viewer/ComposedLevel.h"
#include "viewer/ExportWindow.h"
#include "viewer/ImageComposition.h"
#include "viewer/LevelViewWindow.h"
#include "viewer/NavigationWindow.h"
#include "viewer/ViewedWindow.h"
#include "viewer/WheelNotches.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QImage;
class QFileDialog;
class QMenu;
class QMenuBar;
class QScrollArea;
class FileWrites;
class FurtherLevels;
class PicturePreviews;
class RowImageView;
class StatusPanels;
class TFormBrowser;
class TFormGrid;
class TFormProperties;
class TextureModel;
struct ShownTextureFacts;
struct TakenTexture;
struct WindowCommands;

// The main window "RuvOruraz": the viewer state, the picture, the menu and
// the folder navigation. Fields and components are public so that the other
// windows can reach them; the commands (WindowCommands.h) see only the
// model and what the window shows them through its narrow interfaces.
class TRuvOruraz : public QMainWindow,
                   private NavigationWindow,
                   private ExportWindow,
                   private LevelViewWindow,
                   private ViewedWindow {
    Q_OBJECT
public:
    // Runs FormCreate; `arguments` are the command-line arguments after the
    // program name (only the first one counts).
    explicit TRuvOruraz(const std::vector<std::string>& arguments = {}, QWidget* parent = nullptr);
    ~TRuvOruraz() override;

    // The textures of the file list, apart from the window: it holds and moves
    // the position in the list (FileList and FileIndex below are its own),
    // reads and decodes the texture of each step and preloads the neighbours.
    std::unique_ptr<TextureModel> Model;
    // The further levels of the texture on show, read on the model's level
    // thread (FurtherLevels.h); goes before the model.
    std::unique_ptr<FurtherLevels> Further;
    // Pictures (PNG, TGA, BMP, JPEG) shown as the textures they will make,
    // encoded and decoded back off the window's thread (PictureCommands.cpp).
    std::unique_ptr<PicturePreviews> Pictures;
    // Files written off the window's thread (key 1's PAA).
    std::unique_ptr<FileWrites> Writes;

    // Viewer state, in its documented order.
    ComposedLevel RgbRows;  // composed on demand, where the picture is painted or read
    double Zoom = 0;
    double LoadTime = 0;
    double RenderTime = 0;
    bool Loaded = false;
    std::string DirPath;
    std::string FileName;
    int32_t& FileIndex;  // the model's
    bool ShowAlpha = true;
    bool ShowRGB = true;
    std::vector<std::string>& FileList;  // the model's

    // The views beyond the plain picture (LevelViewCommands.h). With all of
    // them off -- level 0, every channel, white behind -- every picture and
    // text is the plain one.
    std::vector<LevelRecord> Levels;  // of the current texture, level 0 first; empty while none is shown
    int32_t LevelShown = 0;           // index into Levels; a new texture shows 0
    ChannelView Channel = ChannelView::All;
    bool Checkerboard = false;
    bool Fitted = false;  // Zoom was set by Fit to Window and follows the visible area

    // A picture is on show (or failed to show, or is being prepared) rather
    // than a texture: the model's texture on show is its encoding decoded
    // back, with every level.
    bool PictureOnShow = false;
    // The picture at FileName is being prepared: its first stage has not
    // arrived. Nothing is loaded meanwhile; the window never waits for it.
    bool PicturePending = false;
    // The stage on show, its texture handed to the model (its file bytes
    // are in PictureFile).
    PicturePreview PictureStage;
    // The texture file of the final stage on show, for Save Ass > PAA; never
    // changed once made, so a write may read it while the window goes on.
    std::shared_ptr<const std::vector<uint8_t>> PictureFile;

    // Components.
    QScrollArea* ScrollBox = nullptr;
    RowImageView* Img = nullptr;
    StatusPanels* StatusBar = nullptr;
    QMenuBar* MainMenu = nullptr;
    QFileDialog* OpenDialog = nullptr;
    TFormBrowser* FormBrowser = nullptr;        // set at start-up; not owned
    TFormGrid* FormGrid = nullptr;              // made by the first Ctrl+T; a child window
    TFormProperties* FormProperties = nullptr;  // made by the first Ctrl+I; a child window

    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QMenu* SaveAss1 = nullptr;
    QAction* inPaa1 = nullptr;
    QAction* inBMP1 = nullptr;
    QAction* inTGA1 = nullptr;
    QAction* inJPG1 = nullptr;
    QAction* inPNG1 = nullptr;
    QAction* Browserwithsubdir1 = nullptr;
    QAction* Properties1 = nullptr;
    QAction* Associate1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Copy1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* ShowRGB1 = nullptr;
    QAction* ShowAlpha1 = nullptr;
    QAction* Maximize1 = nullptr;
    QAction* FirstFile1 = nullptr;
    QAction* LastFile1 = nullptr;
    QAction* nextFile1 = nullptr;
    QAction* prevFile1 = nullptr;
    QAction* Thumbnails1 = nullptr;
    QAction* SizeIn1 = nullptr;
    QAction* SizeOut1 = nullptr;
    QMenu* Inspect1 = nullptr;
    QAction* NextLevel1 = nullptr;
    QAction* PrevLevel1 = nullptr;
    QAction* RedChannel1 = nullptr;
    QAction* GreenChannel1 = nullptr;
    QAction* BlueChannel1 = nullptr;
    QAction* Checkerboard1 = nullptr;
    QAction* FitToWindow1 = nullptr;
    QAction* CopyPixelValue1 = nullptr;
    QMenu* About1 = nullptr;
    QAction* Credit1 = nullptr;
    QAction* forCommunity1 = nullptr;

    // Loading and showing (LoadAndRedraw.cpp).
    void LoadCurrentFile();
    void Redraw() override;
    QString FormatText(uint16_t type) const;
    // panel: StatusPanel::Size, Position, Timings or Readout (0 to 3).
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

    // Composition and zoom (ComposeAndZoom.cpp).
    // The level on show: Levels[LevelShown], decoded; the top level at 0.
    const unMipmap* ShownLevel() const override;
    void ComposeImage();
    void ShowZoomed(double factor) override;

    // Folder scan and navigation (FolderNavigation.cpp).
    void ScanFolder(const std::string& dir, std::vector<std::string>& list, bool recurse);
    void OpenFile(const std::string& path) override;
    // Names FileList[FileIndex] FileName and loads it: how every move
    // through the list ends.
    void ShowPosition() override;
    // True while a scan lets pending events through; commands that rebuild
    // or walk FileList do nothing meanwhile.
    bool ScanInProgress() const override { return scanDepth_ > 0; }
    // The folder browser's OK: lists the whole tree of `dirPath` (ending in
    // '/') and loads its first texture.
    void OpenFolderTree(const std::string& dirPath);
    // Connects FormBrowser's reports to this window (again is harmless).
    void ConnectBrowser();

signals:
    // Sent once per folder of a scan, just before pending events are let
    // through, so a window can show how far a long walk has got.
    void ScanProgressed(int foldersScanned, int texturesFound);
    // Sent when a scan begins and when it has ended.
    void ScanRunning(bool running);
    // Sent at the end of every LoadCurrentFile, loaded or not (or a picture
    // still being prepared), and again when that picture's first stage has
    // arrived: FileList and FileIndex are then the ones on show.
    void PositionShown();

public:
    // The window's own commands and events (MnForm.cpp).
    void FormCreate(const std::vector<std::string>& arguments);
    void FormKeyDown(int key);
    void ScrollBoxMouseWheelUp();
    void FormMouseWheelDown();
    void Exit1Click();
    void Browserwithsubdir1Click();

    // Where an export of the file on show goes: FileName with the
    // extension `ext` in place of its own.
    std::string ExportPath(const std::string& ext) const;

    // Pictures (PictureCommands.cpp): LoadCurrentFile asks for the picture
    // at FileName and returns; each stage of it is shown as it arrives --
    // the first as the load's outcome, a later one in place of the one on
    // show.
    void StartPicture();
    void ShowArrivedPictureStage();
    // What the file on show says about itself: the texture's, or for a
    // picture that of the texture it will make.
    const ShownTextureFacts& ShownFacts() const;

    // Registers the program for .paa and .pac files (AssociateCommand.cpp).
    void Associate1Click();

    // The thumbnail grid (GridCommands.cpp): Ctrl+T shows FileList as a grid
    // whose selection follows FileIndex; the grid's Enter or double click
    // opens the file at `index` of FileList, as the navigation commands do.
    void Thumbnails1Click();

    // The commands by the names their handlers had on this window, where
    // callers still name them (WindowCommands.h does the work; MnForm.cpp
    // forwards). The menu's other commands have no name here.
    void Open1Click();
    void nextFile1Click();
    void prevFile1Click();
    void FirstFile1Click();
    void LastFile1Click();
    void OpenListedFile(int32_t index, const std::string& path);
    bool SaveTga(const std::string& path);
    QImage MakePicture() const;  // null when nothing is loaded
    void inTGA1Click();
    void inBMP1Click();
    void Copy1Click();
    void ShowRGB1Click();
    void ShowAlpha1Click();
    void Maximize1Click();
    void SizeIn1Click();
    void SizeOut1Click();

    // The pixel readout for the pointer at `point` on Img (none: it left the
    // picture), shown in the Readout panel.
    void PointAt(std::optional<QPointF> point);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Drops of a texture file or a folder (DropOpening.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildComponents();
    void BuildMenu();
    void TurnWheel(int angleDeltaY);
    // The caption "Vorel RuvOruraz [name]" or, zoomed, "... [name(WxH)]".
    QString FileCaption(bool withSize) const;
    // Panel 0 for the shown level: "WxH " and the format, then the views on.
    QString SizeText() const;
    // What the commands see of the window (NavigationWindow.h,
    // ExportWindow.h, LevelViewWindow.h, ViewedWindow.h).
    std::optional<std::string> ChooseFileToOpen() override;
    // Also while that file's picture is being prepared.
    bool ShowsFile(const std::string& path) const override;
    bool ShowsTexture() const override { return Loaded; }
    bool ShowsPicture() const override { return PictureOnShow; }
    const std::string& ShownPath() const override { return FileName; }
    void ReportOutcome(const QString& text) override;
    QImage PictureOnScreen() const override;
    const PicturePreview* PictureStageOnShow() const override;
    std::shared_ptr<const std::vector<uint8_t>> PictureFileOnShow() const override { return PictureFile; }
    void WriteOffThread(FileWriteOrder order, std::function<void(const WriteResult&)> done) override;
    bool Confirm(const QString& title, const QString& question) override;
    size_t LevelCount() const override { return Levels.size(); }
    QSize VisibleArea() const override;
    void LeaveFit() override;
    void MarkLevelViewItems() override;
    QString ReadoutText() const override;
    void MarkViewItems() override;
    bool WindowMaximized() const override { return isMaximized(); }
    void MaximizeWindow() override { showMaximized(); }
    void RestoreWindow() override { showNormal(); }

    void ShowReadout();
    // The second half of LoadCurrentFile: `taken` (null when it failed) is
    // shown with its caption and status texts, or the failure is reported.
    // A picture's comes when its first stage arrives.
    void ShowTaken(TakenTexture taken);
    // What shows while a picture's first stage is being prepared.
    void ShowPictureBeingPrepared();
    // The first stage of the picture being prepared arrives.
    void ShowFirstPictureStage(PicturePreview& stage);
    // A later stage of the picture on show takes the place of its stage.
    void ReplacePictureStage(PicturePreview& stage);
    // What a drop would open: a texture file or a folder; empty when refused.
    std::string DropTarget(const QMimeData* data, bool& folder) const;

    std::unique_ptr<WindowCommands> commands_;
    WheelNotches wheel_;
    std::optional<QPointF> pointer_;  // on Img, while it is over it
    int scanDepth_ = 0;
    bool placedOnScreen_ = false;
};
