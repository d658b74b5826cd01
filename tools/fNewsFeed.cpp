#include "fNewsFeed.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Longest raw element text kept while reading (the plain text is cut much
// shorter afterwards); the rest of a longer element is skipped.
constexpr qsizetype kMaxRawElementChars = 64 * 1024;

// The text of a numeric or named entity body ("#39", "#x27", "amp"), or
// nothing when it is not one this reader knows. html adds the few HTML names
// feeds use.
std::optional<QString> EntityText(QStringView body, bool html) {
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    if (body == u"amp") return QStringLiteral("&");
    if (body == u"lt") return QStringLiteral("<");
    if (body == u"gt") return QStringLiteral(">");
    if (body == u"quot") return QStringLiteral("\"");
    if (body == u"apos") return QStringLiteral("'");
    if (html) {
        if (body == u"nbsp") return QStringLiteral(" ");
        if (body == u"raquo") return QStringLiteral(" >>");
    }
    return std::nullopt;
}

// Longest entity this reader knows, "&" and ";" included ("&#x10FFFF;" and
// a few characters to spare).
constexpr qsizetype kMaxEntityChars = 12;

// Appends text to out with every known entity replaced once (a decoded "&"
// never starts another entity), until out holds about maxChars characters
// (the rest of text is not looked at). The ";" is looked for only within an
// entity's length of its "&", so the work is linear in the text however
// many "&" it holds.
void AppendDecoded(QString& out, QStringView text, bool html, qsizetype maxChars) {
    qsizetype i = 0;
    while (i < text.size() && out.size() < maxChars) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out += text.mid(i, maxChars - out.size());
            break;
        }
        out += text.mid(i, std::min(amp - i, maxChars - out.size()));
        const qsizetype body = text.mid(amp + 1, kMaxEntityChars).indexOf(u';');
        if (body > 0 && body < kMaxEntityChars) {
            if (const auto t = EntityText(text.mid(amp + 1, body), html)) {
                out += *t;
                i = amp + 1 + body + 1;
                continue;
            }
        }
        out += u'&';
        i = amp + 1;
    }
}

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.';
}

// The raw text of an element whose opening tag ends just before pos, up to
// its closing tag "</name>" (any letter case): the feed's escapes undone,
// CDATA sections as they are, other markup kept as text. pos moves past the
// closing tag. False when the element is not closed.
bool ElementText(const QString& text, qsizetype& pos, QStringView name, QString& out) {
    out.resize(0);  // keeps the room of the last element
    const auto append = [&out](QStringView piece) {
        if (out.size() < kMaxRawElementChars) out += piece.left(kMaxRawElementChars - out.size());
    };
    const QStringView all(text);
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', pos);
        if (lt < 0) return false;
        AppendDecoded(out, all.mid(pos, lt - pos), false, kMaxRawElementChars);
        if (all.mid(lt, 9) == u"<![CDATA[") {
            const qsizetype end = text.indexOf(QStringLiteral("]]>"), lt + 9);
            if (end < 0) return false;
            append(all.mid(lt + 9, end - lt - 9));
            pos = end + 3;
            continue;
        }
        if (all.mid(lt, 2) == u"</" && all.mid(lt + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (lt + 2 + name.size() >= all.size() || !IsNameChar(all[lt + 2 + name.size()]))) {
            const qsizetype gt = text.indexOf(u'>', lt);
            if (gt < 0) return false;
            pos = gt + 1;
            return true;
        }
        append(u"<");
        pos = lt + 1;
    }
}

QString CleanLink(const QString& raw) {
    QString link;
    for (QChar c : raw)
        if (!c.isSpace() && c.unicode() >= 0x20 && c.unicode() != 0x7F) link += c;
    return link.size() > kMaxNewsLinkChars ? QString() : link;
}

bool IsInlineTag(QStringView tag) {
    static const char* const inlineTags[] = {"a", "b", "i", "u", "em", "strong", "span", "font", "sup", "sub",
                                             "small", "big", "abbr", "code", "tt"};
    qsizetype k = tag.startsWith(u'/') ? 1 : 0;
    qsizetype end = k;
    while (end < tag.size() && tag[end].isLetterOrNumber()) ++end;
    const QStringView name = tag.mid(k, end - k);
    for (const char* t : inlineTags)
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsHiddenChar(char32_t c) {
    // Controls, and the direction overrides that could make a text read
    // other than it is.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

}  // namespace

QString NewsPlainText(const QString& html, int maxChars) {
    // Tags: "<" followed by a letter, "/", "!" or "?" up to the next ">".
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z/!?][^<>]*)>"));
    QString text;
    text.reserve(html.size());
    qsizetype from = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(html).mid(from, m.capturedStart() - from);
        if (!IsInlineTag(m.capturedView(1))) text += u' ';
        from = m.capturedEnd();
    }
    text += QStringView(html).mid(from);
    QString decoded;
    decoded.reserve(text.size());
    AppendDecoded(decoded, text, true, text.size());
    text = std::move(decoded);

    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxChars + 1));
    bool space = false;
    for (const char32_t c : text.toUcs4()) {
        if (c == U' ' || c == 0xA0 || QChar::isSpace(c) || (c < 0x20)) {
            space = !out.isEmpty();
            continue;
        }
        if (IsHiddenChar(c)) continue;
        if (space) out += u' ';
        space = false;
        out += QString::fromUcs4(&c, 1);
        if (out.size() >= maxChars) break;
    }
    if (out.size() > maxChars) out.truncate(maxChars);
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
    return out;
}

void ReadNewsFeed(const QString& text, std::vector<NewsEntry>& entries) {
    const QStringView all(text);
    qsizetype pos = 0;
    bool inItem = false;
    // The current item's texts as read; made plain once, when it closes (an
    // item may repeat its elements: the last one counts).
    QString rawTitle, rawLink, rawDescription, raw;
    while (entries.size() < static_cast<std::size_t>(kMaxNewsItems)) {
        qsizetype lt = text.indexOf(u'<', pos);
        if (lt < 0) break;
        if (all.mid(lt, 4) == u"<!--") {
            const qsizetype end = text.indexOf(QStringLiteral("-->"), lt + 4);
            if (end < 0) break;
            pos = end + 3;
            continue;
        }
        if (all.mid(lt, 9) == u"<![CDATA[") {
            const qsizetype end = text.indexOf(QStringLiteral("]]>"), lt + 9);
            if (end < 0) break;
            pos = end + 3;
            continue;
        }
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0) break;
        lt = text.lastIndexOf(u'<', gt);  // a stray "<" before the tag is text
        pos = gt + 1;
        QStringView tag = all.mid(lt + 1, gt - lt - 1);
        if (tag.isEmpty() || tag[0] == u'!' || tag[0] == u'?') continue;
        const bool closing = tag[0] == u'/';
        const bool selfClosing = tag.endsWith(u'/');
        if (closing) tag = tag.mid(1);
        qsizetype n = 0;
        while (n < tag.size() && IsNameChar(tag[n])) ++n;
        const QStringView name = tag.left(n);
        if (name.compare(u"item", Qt::CaseInsensitive) == 0) {
            if (closing) {
                if (inItem)
                    entries.push_back({NewsPlainText(rawTitle, kMaxNewsTitleChars), CleanLink(rawLink),
                                       NewsPlainText(rawDescription, kMaxNewsDescriptionChars)});
                inItem = false;
            } else if (!selfClosing) {
                inItem = true;
                rawTitle.clear();
                rawLink.clear();
                rawDescription.clear();
            }
            continue;
        }
        const bool title = name.compare(u"title", Qt::CaseInsensitive) == 0;
        const bool link = name.compare(u"link", Qt::CaseInsensitive) == 0;
        const bool description = name.compare(u"description", Qt::CaseInsensitive) == 0;
        if (closing || selfClosing || !(title || link || description)) continue;
        if (!ElementText(text, pos, name, raw)) break;
        if (!inItem) continue;
        (title ? rawTitle : link ? rawLink : rawDescription).swap(raw);
    }
}

bool ReadNewsFile(const QString& fileName, std::vector<NewsEntry>& entries) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.read(kMaxNewsFileBytes);
    if (f.error() != QFileDevice::NoError) return false;
    ReadNewsFeed(QString::fromUtf8(data), entries);
    return true;
}

bool LooksLikeNewsFeed(const QByteArray& data) {
    return data.left(64 * 1024).toLower().contains("<channel");
}

void DropItemsWithWord(std::vector<NewsEntry>& entries, const QString& word) {
    std::erase_if(entries, [&word](const NewsEntry& e) { return e.Description.toUpper().contains(word); });
}

void ApplyNewsWordFilter(std::vector<NewsEntry>& entries) {
    for (const QString& w : NewsWordFilter) DropItemsWithWord(entries, w);
}

std::optional<std::size_t> NewsEntryForLine(const std::vector<NewsEntry>& entries, const QString& line) {
    if (line.isEmpty()) return std::nullopt;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Title == line) return i;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Description.contains(line)) return i;
    return std::nullopt;
}
