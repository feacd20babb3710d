// TRuvOruraz: loading the current file, redrawing it, and the status texts.
#include <QCoreApplication>
#include <QFile>
#include <utility>

#include "library/PictureAsTexture.h"
#include "library/TextureModel.h"
#include "platform/MonotonicClock.h"
#include "platform/PathParts.h"
#include "platform/qt/ApplicationTitle.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/qt/NumberText.h"
#include "platform/qt/WindowTitle.h"
#include "viewer/DurationRounding.h"
#include "viewer/FurtherLevels.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"
#include "viewer/WindowCaption.h"
#include "viewer/WindowCommands.h"

void TRuvOruraz::LoadCurrentFile() {
    // The rows first: they are only valid while their texture exists. The
    // model may keep the texture as a neighbour of the next position (a
    // picture's, never the model's own, is released).
    RgbRows.clear();
    Further->Reset(0);
    if (PictureOnShow) {
        // Its work is dropped, and with it a PAA save waiting for it.
        Pictures->Forget();
        PictureStage = PicturePreview();
        PictureFile.reset();
        commands_->Exports.PictureLeft();
    }
    PicturePending = false;
    Model->GiveBackShown();
    PictureOnShow = OpensAsPicture(FileName);
    // A picture is never waited for: its first stage is shown when it
    // arrives (ShowFirstPictureStage).
    if (PictureOnShow) return StartPicture();

    // The time this step waited for the decoded level: a preloaded
    // neighbour's is short, a file read here takes its whole read and decode.
    ShowTaken(Model->Take(FileName));
}

void TRuvOruraz::ShowTaken(TakenTexture taken) {
    LoadTime = MeasuredDuration(0, taken.WaitedMs);
    Model->Show(std::move(taken.Texture));
    // A new texture shows its top level; the others are read when asked for
    // (a picture's are all decoded already).
    LevelShown = 0;
    Levels = std::move(taken.Levels);
    Further->Reset(PictureOnShow ? 0 : Levels.size());
    LeaveFit();

    SetPanelText(StatusPanel::Position, QString::number(FileIndex + 1) + QLatin1Char('/') +
                                            QString::number(static_cast<qint64>(FileList.size())));
    SetPanelText(StatusPanel::Size, QString());
    Loaded = false;
    RgbRows.clear();
    setWindowTitle(QString::fromLatin1(BaseCaption));

    const bool opened = Model->HasShown();
    const bool shown = Model->LevelOnShow(0) != nullptr;
    const QString path = QFile::decodeName(FileName.c_str());
    if (!shown) {
        // Nothing of the previous file stays: neither its picture (nor a
        // copy of it) nor its path and timings.
        Img->Clear();
        SetPanelText(StatusPanel::Timings, QString());
        Levels.clear();
        Further->Reset(0);
        ShowReadout();
    }
    // The Properties window names the failed file before the box waits.
    if (!shown) commands_->Properties.Follow();
    // A texture's reason; a picture names its own problem.
    const QString reason =
        PictureOnShow ? QString() : QString::fromStdString(ShownFailureReason(Model->ShownFacts()));
    const bool notRegular = !PictureOnShow && Model->ShownFacts().NotRegular;
    if (PictureOnShow && !opened) {
        ModalDialogs().ShowMessage(this, MessageBoxKind::Error, QStringLiteral("Error"),
                                   QStringLiteral("Error on opening :") + path + QStringLiteral(": ") +
                                       QString::fromStdString(PictureStage.Problem));
        SetPanelText(StatusPanel::Position, QStringLiteral("Error on Opening"));
    } else if (!opened && !notRegular) {
        ModalDialogs().ShowMessage(this, MessageBoxKind::Error, QStringLiteral("Error"),
                                   QStringLiteral("Wrong format :") + path);
        SetPanelText(StatusPanel::Position, QStringLiteral("Wrong Format"));
    } else if (!shown) {
        ModalDialogs().ShowMessage(this, MessageBoxKind::Error, QStringLiteral("Error"),
                                   QStringLiteral("Error on opening :") + path +
                                       (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        Model->ResetShown();
        SetPanelText(StatusPanel::Position, QStringLiteral("Error on Opening"));
    } else {
        Loaded = true;
        SetLiteralWindowTitle(*this, FileCaption(false));
        Zoom = 1;
        Redraw();
    }
    // Only a picture's encoding can be saved as a texture.
    inPaa1->setEnabled(Loaded && PictureOnShow);
    SetApplicationTitle(LiteralWindowTitle(*this));
    emit PositionShown();
}

void TRuvOruraz::ShowPictureBeingPrepared() {
    // As a failed load leaves it, but for the caption, which names the file
    // at once, and the timings panel, which says that it is on its way.
    LoadTime = 0;
    LevelShown = 0;
    Levels.clear();
    LeaveFit();
    SetPanelText(StatusPanel::Position, QString::number(FileIndex + 1) + QLatin1Char('/') +
                                            QString::number(static_cast<qint64>(FileList.size())));
    SetPanelText(StatusPanel::Size, QString());
    Loaded = false;
    Img->Clear();
    SetPanelText(StatusPanel::Timings, QFile::decodeName(FileName.c_str()) + QStringLiteral(" (Loading...)"));
    ShowReadout();
    SetLiteralWindowTitle(*this, FileCaption(false));
    inPaa1->setEnabled(false);
    SetApplicationTitle(LiteralWindowTitle(*this));
    emit PositionShown();
}

void TRuvOruraz::Redraw() {
    if (!Loaded) return;
    const double started = MonotonicMilliseconds();
    ComposeImage();
    RenderTime = MeasuredDuration(started, MonotonicMilliseconds());

    SetPanelText(StatusPanel::Timings, QFile::decodeName(FileName.c_str()) + QStringLiteral(" (Loaded in ") +
                                           GeneralNumberText(LoadTime) + QStringLiteral(" ms, Rendered in ") +
                                           GeneralNumberText(RenderTime) + QStringLiteral(" ms, Total ") +
                                           GeneralNumberText(RenderTime + LoadTime) + QStringLiteral(" ms)"));
}

QString TRuvOruraz::SizeText() const {
    const unMipmap& level = *ShownLevel();
    QString text = QString::number(level.Width) + QLatin1Char('x') + QString::number(level.Height) + QLatin1Char(' ');
    // A picture names its own format before the one it becomes.
    if (PictureOnShow) text += QString::fromStdString(PictureStage.Format) + QStringLiteral(" as ");
    const auto append = [&text](const QString& part) {
        if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
        text += part;
    };
    // One channel alone ignores the display flags, so it names itself
    // where their "(Draw: ...)" would stand.
    if (Channel == ChannelView::All) {
        text += FormatText(Model->TypeOnShow());
    } else {
        text += QString::fromStdString(Model->FormatLabel(Model->TypeOnShow()));
        const char* name = Channel == ChannelView::Red ? "Red" : Channel == ChannelView::Green ? "Green" : "Blue";
        append(QLatin1Char('(') + QLatin1String(name) + QStringLiteral(" channel)"));
    }
    if (PictureOnShow && !PictureStage.Final) append(QStringLiteral("(preview)"));
    if (LevelShown != 0)
        append(QStringLiteral("(level ") + QString::number(LevelShown) + QStringLiteral(" of ") +
               QString::number(static_cast<qint64>(Levels.size())) + QLatin1Char(')'));
    return text;
}

QString TRuvOruraz::FormatText(uint16_t type) const {
    QString text = QString::fromStdString(Model->FormatLabel(type));
    if (!(ShowAlpha && ShowRGB)) {
        text += QStringLiteral("(Draw: ");
        if (!ShowAlpha) text += QStringLiteral(" Alpha= off");
        text += ShowRGB ? QStringLiteral(")") : QStringLiteral(" RGB= off)");
    }
    return text;
}

void TRuvOruraz::SetPanelText(int panel, const QString& text) { StatusBar->SetPanelText(panel, text); }

QString TRuvOruraz::PanelText(int panel) const { return StatusBar->PanelText(panel); }

QString TRuvOruraz::FileCaption(bool withSize) const {
    QString caption =
        QString::fromLatin1(BaseCaption) + QStringLiteral(" [") + QFile::decodeName(FileNamePart(FileName).c_str());
    // The picture's own pixels: at a device pixel ratio above 1 the control
    // is smaller in logical units.
    if (withSize)
        caption += QLatin1Char('(') + QString::number(Img->PictureSize().width()) + QLatin1Char('x') +
                   QString::number(Img->PictureSize().height()) + QLatin1Char(')');
    return caption + QLatin1Char(']');
}
