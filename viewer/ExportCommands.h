#pragma once
// How the exports report: each result, a failure or an empty level included,
// is one line in the Timings panel; a BMP that cannot be written throws on
// to the exception box.
#include <QImage>
#include <string>

class ExportWindow;
class TextureModel;

// Save Ass > TGA, BMP, PNG (the top level of the texture on show) and PAA
// (the final encoding of a picture on show), and Copy of the picture on
// screen to the clipboard. Each does nothing while nothing is loaded.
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

private:
    const TextureModel& model_;
    ExportWindow& window_;
};
