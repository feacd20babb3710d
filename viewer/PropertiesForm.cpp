#include "viewer/PropertiesForm.h"

#include <cmath>

#include <QColor>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "codec/ContainerLayout.h"
#include "codec/LevelReader.h"
#include "codec/PixelFormats.h"
#include "codec/TextureFormatLabel.h"
#include "library/HeaderTagMeaning.h"
#include "library/TextureModel.h"

namespace {

constexpr int InitialWidth = 540;
constexpr int InitialHeight = 540;
// Between the owner's frame and this window's.
constexpr int Gap = 8;
constexpr int SwatchSide = 14;

QTableWidget* MakeTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    // A line of text a row: the 9 levels of a full chain fit without scrolling.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

// A square of the colour over a grey checkerboard (so that its alpha shows)
// in a dark frame (so that white shows on a white table).
QIcon Swatch(const QColor& colour) {
    QPixmap square(SwatchSide, SwatchSide);
    square.fill(QColor(238, 238, 238));
    QPainter painter(&square);
    constexpr int Check = SwatchSide / 2;
    painter.fillRect(0, 0, Check, Check, QColor(204, 204, 204));
    painter.fillRect(Check, Check, SwatchSide - Check, SwatchSide - Check, QColor(204, 204, 204));
    painter.fillRect(square.rect(), colour);
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(square.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return QIcon(square);
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// Stored bytes against the format's own bytes before compression: its whole
// 4 x 4 blocks, or its pixels; "-" for a level without pixels or of no format.
QString RatioText(uint16_t type, const LevelRecord& level) {
    const PixelFormat* format = FindPixelFormat(type);
    if (!format || level.Width <= 0 || level.Height <= 0) return QStringLiteral("-");
    const double side = format->BlockSide;
    const double raw = std::ceil(level.Width / side) * std::ceil(level.Height / side) * format->UnitBytes;
    return QString::number(double(level.StoredSize) / raw, 'f', 4);
}

QString FailureText(const ShownTextureFacts& facts) {
    if (facts.Path.empty()) return QString();
    if (facts.Pending) return QStringLiteral("Loading");
    if (facts.NotRegular) return QStringLiteral("Failed: ") + QLatin1String(NotRegularFileText);
    if (!facts.Opened) return QStringLiteral("Failed: the file cannot be opened");
    if (facts.NoLevel) return QStringLiteral("Failed: no level");
    if (facts.TopStatus != LevelStatus::Ready)
        return QStringLiteral("Failed: level 0: ") + QLatin1String(LevelStatusText(facts.TopStatus));
    return QStringLiteral("Shown");
}

}  // namespace

TFormProperties::TFormProperties(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("FormProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    // A window to read beside the picture: the keys stay with the owner.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(InitialWidth, InitialHeight);

    auto makeText = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    PathText = makeText("PathText");
    PathText->setWordWrap(true);
    FileSizeText = makeText("FileSizeText");
    FormatText = makeText("FormatText");
    StatusText = makeText("StatusText");

    LevelTable = MakeTable(this, "LevelTable",
                           {QStringLiteral("Level"), QStringLiteral("Sides"), QStringLiteral("Stored bytes"),
                            QStringLiteral("Compression"), QStringLiteral("Stored / raw")});
    TagTable =
        MakeTable(this, "TagTable", {QStringLiteral("Tag"), QStringLiteral("Length"), QStringLiteral("Meaning")});

    auto* facts = new QFormLayout;
    facts->addRow(QStringLiteral("Path:"), PathText);
    facts->addRow(QStringLiteral("File size:"), FileSizeText);
    facts->addRow(QStringLiteral("Format:"), FormatText);
    facts->addRow(QStringLiteral("Status:"), StatusText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(new QLabel(QStringLiteral("Levels"), this));
    layout->addWidget(LevelTable, 3);
    layout->addWidget(new QLabel(QStringLiteral("Tags"), this));
    layout->addWidget(TagTable, 2);
}

TFormProperties::~TFormProperties() = default;

void TFormProperties::ShowFacts(const ShownTextureFacts& facts) {
    PathText->setText(QFile::decodeName(facts.Path.c_str()));
    QString size;
    if (facts.Opened) size = QString::number(facts.FileSize) + QStringLiteral(" bytes");
    // A picture's own size, then that of the texture it would make.
    if (facts.Opened && facts.PictureFileSize >= 0)
        size = QStringLiteral("picture: ") + QString::number(facts.PictureFileSize) +
               QStringLiteral(" bytes; as texture: ") + size;
    FileSizeText->setText(size);
    QString format;
    if (facts.Opened) {
        format = QString::fromStdString(TextureFormatLabel(facts.Type, facts.PaletteSize)).trimmed() +
                 QStringLiteral(" (0x") +
                 QString::number(facts.Type, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char(')');
    }
    FormatText->setText(format);
    StatusText->setText(FailureText(facts));

    LevelTable->setRowCount(int(facts.Levels.size()));
    for (int row = 0; row < int(facts.Levels.size()); ++row) {
        const LevelRecord& level = facts.Levels[size_t(row)];
        LevelTable->setItem(row, 0, Cell(QString::number(row), Qt::AlignRight));
        LevelTable->setItem(row, 1,
                            Cell(QString::number(level.Width) + QLatin1Char('x') + QString::number(level.Height)));
        LevelTable->setItem(row, 2, Cell(QString::number(level.StoredSize), Qt::AlignRight));
        LevelTable->setItem(row, 3, Cell(QLatin1String(CompressionWord(level.Compression))));
        LevelTable->setItem(row, 4, Cell(RatioText(facts.Type, level), Qt::AlignRight));
    }

    TagTable->setRowCount(int(facts.Tags.size()));
    for (int row = 0; row < int(facts.Tags.size()); ++row) {
        const HeaderTag& tag = facts.Tags[size_t(row)];
        TagTable->setItem(row, 0, Cell(QString::fromStdString(TagNameAsStored(tag.Name))));
        TagTable->setItem(row, 1, Cell(QString::number(tag.Length), Qt::AlignRight));
        const QString meant = QString::fromStdString(TagMeaningText(tag));
        QTableWidgetItem* meaning = Cell(meant);
        // A long list of positions is cut at the window's edge.
        meaning->setToolTip(meant);
        const bool colour = tag.Name == ContainerLayout::TagAvgColor || tag.Name == ContainerLayout::TagMaxColor;
        if (colour && tag.HasValue) {
            const QColor stored = QColor::fromRgba(tag.Value);
            meaning->setData(Qt::DecorationRole, Swatch(stored));
            meaning->setData(SwatchColourRole, stored);
        }
        TagTable->setItem(row, 2, meaning);
    }
    for (QTableWidget* table : {LevelTable, TagTable}) table->resizeColumnsToContents();
}

bool TFormProperties::event(QEvent* event) {
    // The owner's Exit shortcut would otherwise take Esc first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TFormProperties::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormProperties::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placedOnScreen_) return;
    placedOnScreen_ = true;
    PlaceBesideOwner();
}

void TFormProperties::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    QScreen* desktop = screen();
    if (!owner || !desktop) return;
    // Right of the owner's frame where the screen has room, else left of
    // it, else at the screen's right edge over the owner.
    const QRect area = desktop->availableGeometry();
    const QRect beside = owner->frameGeometry();
    // As tall as the owner, where the screen allows.
    resize(width(), std::min(beside.height() - (frameGeometry().height() - height()), area.height()));
    const QSize frame = frameGeometry().size();
    int x = beside.right() + 1 + Gap;
    if (x + frame.width() > area.right() + 1) x = beside.left() - Gap - frame.width();
    if (x < area.left()) x = area.right() + 1 - frame.width();
    const int y = std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(std::max(x, area.left()), y);
}
