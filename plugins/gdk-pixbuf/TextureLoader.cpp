// The GdkPixbuf loader module for PAA and PAC textures: what
// gdk-pixbuf-query-loaders lists (fill_info) and the functions GdkPixbuf
// calls (fill_vtable), whole-file and incremental, through the codec's entry
// point for other programs (codec/TextureFromBytes.h). Each load keeps its
// state in its own context, so loads on several threads never meet.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "plugins/common/DecodeThreads.h"
#include "shell/FileTypeNames.h"

namespace {

// Files above this are no texture the codec reads.
constexpr size_t MaxTextureFileBytes = size_t(std::numeric_limits<int32_t>::max());

// A load in progress: the callbacks GdkPixbufLoader gave and the bytes so far.
struct LoadContext {
    GdkPixbufModuleSizeFunc SizeFunc = nullptr;
    GdkPixbufModulePreparedFunc PreparedFunc = nullptr;
    GdkPixbufModuleUpdatedFunc UpdatedFunc = nullptr;
    gpointer UserData = nullptr;
    std::vector<uint8_t> Bytes;
    bool HeaderChecked = false;
};

void SetError(GError** error, GdkPixbufError code, const char* message) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
}

void SetNotATexture(GError** error) { SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "Not a PAA or PAC texture"); }

// The level to decode for a picture wanted at width x height (as the size
// function asks; 0 when no size is asked): the smallest level at least that
// large both ways, since the loader scales it down to the size anyway.
int32_t LevelFor(const TextureLevels& levels, int wantedWidth, int wantedHeight) {
    int32_t chosen = 0;
    for (int32_t i = 1; i < levels.Count; ++i) {
        const TextureLevels::Size& level = levels.Levels[i];
        if (level.Width < wantedWidth || level.Height < wantedHeight || level.Width <= 0 || level.Height <= 0) break;
        chosen = i;
    }
    return chosen;
}

// The codec's blue, green, red, alpha to GdkPixbuf's red, green, blue, alpha,
// in place: as little-endian words 0xAARRGGBB to 0xAABBGGRR, which the
// compiler turns into vector shuffles (swapping single bytes took three
// times as long as decoding a DXT5 level).
void BgraToRgba(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, pixels + 4 * i, 4);
        word = (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
        std::memcpy(pixels + 4 * i, &word, 4);
    }
}
static_assert(std::endian::native == std::endian::little, "the codec's pixels are read as little-endian words");

// Level `index` of the texture in bytes as a pixbuf (RGBA, straight alpha,
// exactly the converter's pixels); null with `error` set when it cannot be.
GdkPixbuf* DecodePixbuf(const std::vector<uint8_t>& bytes, const TextureLevels& levels, int32_t index, GError** error) {
    const TextureLevels::Size& size = levels.Levels[index];
    if (size.Width <= 0 || size.Height <= 0) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "The texture's level is empty");
        return nullptr;
    }
    // Nothing is allocated for a huge level that the file's bytes cannot fill.
    if (!LevelWorthAPicture(bytes.data(), bytes.size(), index)) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "The texture's level is larger than its bytes can fill");
        return nullptr;
    }
    GdkPixbuf* const pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size.Width, size.Height);
    if (!pixbuf) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for the texture's pixels");
        return nullptr;
    }
    // 4 bytes a pixel keep every row 4-aligned: the rows have no gaps, as
    // the codec writes them.
    guint length = 0;
    guint8* const pixels = gdk_pixbuf_get_pixels_with_length(pixbuf, &length);
    const size_t rowBytes = size_t(size.Width) * 4;
    const TextureDecode result = size_t(gdk_pixbuf_get_rowstride(pixbuf)) != rowBytes
                                     ? TextureDecode::BufferTooSmall
                                     : DecodeTextureLevel(bytes.data(), bytes.size(), index, pixels, length,
                                                          DecodeThreadsFor(size.Width, size.Height));
    if (result != TextureDecode::Decoded) {
        g_object_unref(pixbuf);
        SetError(error,
                 result == TextureDecode::OutOfMemory ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                                                      : GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                 TextureDecodeText(result));
        return nullptr;
    }
    BgraToRgba(pixels, size_t(size.Width) * size_t(size.Height));
    return pixbuf;
}

// Appends to the bytes of a load; false with `error` set when memory is short,
// the file grows past any texture, or its first bytes already name no format.
bool Append(LoadContext& context, const guchar* data, guint size, GError** error) {
    if (context.Bytes.size() + size > MaxTextureFileBytes) {
        SetNotATexture(error);
        return false;
    }
    try {
        context.Bytes.insert(context.Bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for the texture file");
        return false;
    }
    if (!context.HeaderChecked && context.Bytes.size() >= TextureHeaderBytes) {
        context.HeaderChecked = true;
        TextureLevels levels;
        ReadTextureLevels(context.Bytes.data(), TextureHeaderBytes, levels);
        if (levels.Type == TextureType::None) {
            SetNotATexture(error);
            return false;
        }
    }
    return true;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    auto* const context = new (std::nothrow) LoadContext;
    if (!context) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load the texture");
        return nullptr;
    }
    context->SizeFunc = sizeFunc;
    context->PreparedFunc = preparedFunc;
    context->UpdatedFunc = updatedFunc;
    context->UserData = userData;
    return context;
}

gboolean LoadIncrement(gpointer data, const guchar* buffer, guint size, GError** error) {
    return Append(*static_cast<LoadContext*>(data), buffer, size, error) ? TRUE : FALSE;
}

// Decodes what the increments gave, hands the pixbuf to the loader and ends
// the load (the context is freed whatever the result).
gboolean StopLoad(gpointer data, GError** error) {
    LoadContext* const context = static_cast<LoadContext*>(data);
    gboolean loaded = FALSE;
    TextureLevels levels;
    if (!ReadTextureLevels(context->Bytes.data(), context->Bytes.size(), levels)) {
        SetNotATexture(error);
    } else {
        int width = levels.Levels[0].Width, height = levels.Levels[0].Height;
        if (context->SizeFunc) context->SizeFunc(&width, &height, context->UserData);
        // A size of 0 asks for the size alone (gdk_pixbuf_get_file_info).
        if (width <= 0 || height <= 0) {
            loaded = TRUE;
        } else if (GdkPixbuf* const pixbuf =
                       DecodePixbuf(context->Bytes, levels, LevelFor(levels, width, height), error)) {
            if (context->PreparedFunc) context->PreparedFunc(pixbuf, nullptr, context->UserData);
            if (context->UpdatedFunc)
                context->UpdatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                     context->UserData);
            g_object_unref(pixbuf);
            loaded = TRUE;
        }
    }
    delete context;
    return loaded;
}

GdkPixbuf* LoadFile(FILE* file, GError** error) {
    LoadContext context;
    guchar chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        if (!Append(context, chunk, guint(got), error)) return nullptr;
    if (std::ferror(file)) {
        SetError(error, GDK_PIXBUF_ERROR_FAILED, "Cannot read the texture file");
        return nullptr;
    }
    TextureLevels levels;
    if (!ReadTextureLevels(context.Bytes.data(), context.Bytes.size(), levels)) {
        SetNotATexture(error);
        return nullptr;
    }
    return DecodePixbuf(context.Bytes, levels, 0, error);
}

// The two bytes a stored type code starts a file with (little-endian).
struct CodePrefix {
    char Bytes[3];
};
constexpr CodePrefix PrefixOf(uint16_t code) { return {{char(code & 0xFF), char(code >> 8), 0}}; }

}  // namespace

extern "C" {

// NOLINTNEXTLINE(readability-identifier-naming): the name GdkPixbuf looks up.
G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->load = LoadFile;
    module->begin_load = BeginLoad;
    module->stop_load = StopLoad;
    module->load_increment = LoadIncrement;
}

// NOLINTNEXTLINE(readability-identifier-naming): the name GdkPixbuf looks up.
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    // A file starts with one of the six stored codes, or, for the palette
    // form, with its tag blocks ("GGAT") or straight with its palette's entry
    // count: 1 to 255 (a zero high byte), 0 or 256. Two bytes say little, so
    // the relevance stays low; the load checks the whole header. Each mask is
    // as long as its prefix: ' ' matches the byte, 'z' a zero, 'n' any other.
    // GdkPixbuf reads these arrays and never writes them.
    static CodePrefix codes[] = {PrefixOf(TextureType::DXT1),     PrefixOf(TextureType::DXT5),
                                 PrefixOf(TextureType::ARGB1555), PrefixOf(TextureType::ARGB4444),
                                 PrefixOf(TextureType::IA88),     PrefixOf(TextureType::ARGB8888)};
    static char exactTwo[] = "  ";
    static char tagStart[] = "GGAT";
    static char exactFour[] = "    ";
    static char anyTwo[] = "xx";
    static char countTo255[] = "nz";
    static char countZero[] = "zz";
    static char count256[] = "x\x01";
    static char count256Mask[] = "z ";
    static GdkPixbufModulePattern signature[] = {
        {codes[0].Bytes, exactTwo, 50}, {codes[1].Bytes, exactTwo, 50}, {codes[2].Bytes, exactTwo, 50},
        {codes[3].Bytes, exactTwo, 50}, {codes[4].Bytes, exactTwo, 50}, {codes[5].Bytes, exactTwo, 50},
        {tagStart, exactFour, 50},      {anyTwo, countTo255, 10},       {anyTwo, countZero, 10},
        {count256, count256Mask, 10},   {nullptr, nullptr, 0},
    };
    static gchar name[] = "paa";
    static gchar description[] = "PAA/PAC texture";
    static gchar* mimeTypes[] = {const_cast<gchar*>(FileTypeNames::PaaMimeType),
                                 const_cast<gchar*>(FileTypeNames::PacMimeType), nullptr};
    static gchar paa[] = "paa";
    static gchar pac[] = "pac";
    static gchar* extensions[] = {paa, pac, nullptr};
    static gchar license[] = "GPL";
    info->name = name;
    info->signature = signature;
    info->description = description;
    info->mime_types = mimeTypes;
    info->extensions = extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = license;
}

}  // extern "C"
