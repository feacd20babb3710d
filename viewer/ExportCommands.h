#pragma once
// How the exports report: each result, a failure or an empty level included,
// is one line in the Timings panel; a BMP that cannot be written throws on
// to the exception box. Key 1's PAA is written off the window's thread and
// reported once written.
#include <QImage>
#include <optional>
#include <string>

class ExportWindow;
class TextureModel;

// Save Ass > TGA, BMP, PNG (the top level of the texture on show) and PAA
// (the final encoding of a picture on show), and Copy of the picture on
// screen to the clipboard. Each does nothing while nothing is loaded.
//
// PAA never waits: while a quick encoding is on show, the question about a
// file in the way is asked at once and the write starts when the final
// encoding arrives (PictureFinished); a picture left before that is not
// written (PictureLeft).
class ExportCommands {
public:
    // Both must outlive this object.
    ExportCommands(const TextureModel& model, ExportWindow& window);

    // The top level as a TGA at `path`; false when there is none or it
    // cannot be written.
    bool SaveTga(const std::string& path);
    // The top level as a 24-bit picture; null when nothing is loaded.
    QImage MakePicture() const;

    void ToTga();
    void ToBmp();
    void ToPng();
    void ToPaa();
    void Copy();

    // The final stage of the picture on show has arrived (made or refused).
    void PictureFinished();
    // The picture on show is left.
    void PictureLeft();

private:
    // Key 1 on a picture, until it is written.
    struct PaaSave {
        std::string Picture;
        std::string Target;
        bool Existed = false;    // a file was at Target when the key was pressed
        bool Confirmed = false;  // the question about it was answered Yes
    };
    // Writes the final encoding on show, or says why there is none.
    void WritePaa(PaaSave save);

    std::optional<PaaSave> awaitingFinal_;
    const TextureModel& model_;
    ExportWindow& window_;
};
