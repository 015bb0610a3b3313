#include "qt/shown_text.h"

#include "core/text/display_encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

const char* ConverterName(int codePage)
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

namespace {

// Asked each time (a few environment look-ups): only names that are not UTF-8 come this far.
int UserCodePage()
{
    return optswitch::UserLegacyCodePage();
}

} // namespace

QString ShownText(const std::string& bytes, int codePage)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (optswitch::IsUtf8(bytes))
        return QString::fromUtf8(view);
    QStringDecoder decoder(ConverterName(codePage));
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(view);
    return decoder.decode(view);
}

QString ShownText(const std::string& bytes)
{
    return ShownText(bytes, UserCodePage());
}

std::string LegacyBytesOf(const QString& text)
{
    QStringEncoder encoder(ConverterName(UserCodePage()));
    if (!encoder.isValid())
        return {};
    const QByteArray encoded = encoder.encode(text);
    if (encoder.hasError())
        return {};
    const std::string bytes = encoded.toStdString();
    return optswitch::IsUtf8(bytes) || ShownText(bytes) != text ? std::string() : bytes;
}
