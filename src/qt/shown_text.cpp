#include "qt/shown_text.h"

#include "core/text/screen_text.h"
#include "core/text/utf8.h"

#include <QStringEncoder>

namespace {

QString FromUtf16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Qt's name for a Windows code page's encoder.
const char* EncoderName(int codePage)
{
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return "windows-1252";
    }
}

} // namespace

QString ShownText(const std::string& bytes, int codePage)
{
    return FromUtf16(optswitch::ScreenTextUtf16(bytes, codePage));
}

QString ShownText(const std::string& bytes)
{
    return FromUtf16(optswitch::ScreenTextUtf16(bytes));
}

std::string LegacyBytesOf(const QString& text)
{
    QStringEncoder encoder(EncoderName(optswitch::UserLegacyCodePage()));
    if (!encoder.isValid())
        return {};
    const QByteArray encoded = encoder.encode(text);
    if (encoder.hasError())
        return {};
    const std::string bytes = encoded.toStdString();
    return optswitch::IsUtf8(bytes) || ShownText(bytes) != text ? std::string() : bytes;
}
