#include "forms/rtf_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

#include "foundation/ansi_codec.h"

namespace zv {

namespace {

constexpr int kDefaultCodePage = 1252;
// Word processors write control words of at most 32 letters; longer runs are damage.
constexpr int kMaxWordLength = 32;
// "\levelnfc23": the list level shows a bullet.
constexpr int kBulletNumberFormat = 23;

// What the characters of a run look like, as the control words set them.
struct CharProps {
    int font = -1;        // font table number; -1: the default font "\deff"
    int halfPoints = 0;   // "\fs"; 0: not given
    int colour = 0;       // colour table index; 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    friend bool operator==(const CharProps&, const CharProps&) = default;
};

size_t qHash(const CharProps& p, size_t seed = 0)
{
    return qHashMulti(seed, p.font, p.halfPoints, p.colour, p.bold, p.italic, p.underline, p.strike);
}

enum class Align { Left, Centre, Right, Justify };

// The paragraph properties in force; "\pard" resets them. Like the character properties they
// belong to the group, so the "{\listtext\pard\plain ...}" in front of a list paragraph resets
// only the marker's own group.
struct ParaProps {
    Align align = Align::Left;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    bool pnBullet = false;  // "\pnlvlblt" in a "\pn" destination
    int listOverride = 0;   // "\ls"
};

struct Run {
    QString text;
    CharProps props;
    bool listText = false;  // the visible list marker ("\pntext", "\listtext")
};

struct Paragraph {
    std::vector<Run> runs;
    ParaProps para;
    CharProps endProps;     // the characters' look at the paragraph mark
    bool bullet = false;
};

struct FontEntry {
    QString name;
    int codePage = 0;       // 0: the document's
};

// Where the text of a group goes.
enum class Dest { Text, ListText, Skip, FontTable, ColourTable, Pn, ListTable, ListOverrideTable };

struct GroupState {
    CharProps chars;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;             // fallback characters after "\u"
};

// The code page of a font character set ("\fcharset"); 0: the document's.
int codePageOfCharset(int charset)
{
    struct Entry {
        int charset;
        int codePage;
    };
    static constexpr Entry kCharsets[] = {
        {77, 10000}, {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
        {255, 437},
    };
    for (const Entry& e : kCharsets)
        if (e.charset == charset)
            return e.codePage;
    return 0;
}

// Characters that control words stand for.
QChar specialCharacter(QStringView word)
{
    struct Entry {
        const char16_t* word;
        char16_t character;
    };
    static constexpr Entry kSpecials[] = {
        {u"tab", u'\t'},         {u"cell", u'\t'},        {u"nestcell", u'\t'},    {u"line", 0x2028},
        {u"page", 0x2028},       {u"emdash", 0x2014},     {u"endash", 0x2013},     {u"emspace", 0x2003},
        {u"enspace", 0x2002},    {u"qmspace", 0x2005},    {u"bullet", 0x2022},     {u"lquote", 0x2018},
        {u"rquote", 0x2019},     {u"ldblquote", 0x201C},  {u"rdblquote", 0x201D},  {u"zwj", 0x200D},
        {u"zwnj", 0x200C},       {u"ltrmark", 0x200E},    {u"rtlmark", 0x200F},
    };
    for (const Entry& e : kSpecials)
        if (word == QStringView(e.word))
            return QChar(e.character);
    return QChar();
}

// Destinations whose content is no text of the document. "fldinst" and the other "\*"
// destinations are skipped by the "\*" rule already.
bool isSkippedDestination(QStringView word)
{
    static const char16_t* const kSkipped[] = {
        u"stylesheet", u"info",      u"pict",      u"header",    u"headerl",   u"headerr",
        u"headerf",    u"footer",    u"footerl",   u"footerr",   u"footerf",   u"footnote",
        u"xe",         u"tc",        u"txe",       u"objdata",   u"objclass",  u"objname",
        u"fldinst",    u"themedata", u"colorschememapping",      u"datastore", u"latentstyles",
        u"rsidtbl",    u"filetbl",   u"revtbl",    u"annotation", u"atnid",    u"atnauthor",
        u"ftnsep",     u"ftnsepc",   u"aftnsep",   u"aftnsepc",  u"template",  u"sp",
        u"sn",         u"sv",        u"shpinst",   u"nonshppict", u"bkmkstart", u"bkmkend",
        u"pgdsctbl",   u"userprops", u"docvar",    u"xmlnstbl",  u"mmathPr",   u"generator",
    };
    for (const char16_t* skipped : kSkipped)
        if (word == QStringView(skipped))
            return true;
    return false;
}

// The RTF interpreter: reads the source and hands every finished paragraph to the sink.
class RtfParser {
public:
    using Sink = std::function<void(const Paragraph&, const RtfParser&)>;

    RtfParser(QStringView source, bool rawIsBytes, Sink sink)
        : m_src(source), m_rawIsBytes(rawIsBytes), m_sink(std::move(sink))
    {
    }

    void parse();

    // The font family of a font number; empty when the table has none.
    QString fontName(int font) const
    {
        const auto it = m_fonts.find(font < 0 ? m_defaultFont : font);
        return it == m_fonts.end() ? QString() : it->second.name;
    }
    // The colour of a colour table index; invalid for automatic.
    QColor colour(int index) const
    {
        return index > 0 && size_t(index) < m_colours.size() ? m_colours[size_t(index)] : QColor();
    }

private:
    GroupState& state() { return m_stack.back(); }
    bool takesText() const { return m_stack.back().dest == Dest::Text || m_stack.back().dest == Dest::ListText; }

    void controlWord(QStringView word, bool hasParam, int param, qsizetype& pos);
    void controlSymbol(QChar symbol);
    bool destinationWord(QStringView word);
    bool characterWord(QStringView word, bool hasParam, int param);
    bool paragraphWord(QStringView word, bool hasParam, int param);
    void tableWord(QStringView word, bool hasParam, int param);

    void addByte(uchar byte);
    void flushBytes();
    int currentCodePage() const;
    QString decode(const QByteArray& bytes, int codePage);
    void addText(const QString& text);
    void endParagraph();
    void finish();
    void pushGroup();
    void popGroup();

    QStringView m_src;
    bool m_rawIsBytes;
    Sink m_sink;

    std::vector<GroupState> m_stack{GroupState{}};
    int m_depth = 0;
    bool m_started = false;
    bool m_star = false;    // "\*" seen: the next control word names a destination
    int m_skip = 0;         // fallback characters still to skip after "\u"
    QByteArray m_bytes;     // "\'hh" and raw bytes waiting to be decoded together
    int m_bytesCodePage = 0;

    int m_codePage = kDefaultCodePage;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontNumber = -1;  // the font table entry being read
    QString m_fontName;
    bool m_fontOpen = false;
    std::vector<QColor> m_colours;
    std::array<int, 3> m_rgb{-1, -1, -1};

    // List table: which lists show bullets, and which "\ls" numbers name which list.
    QHash<int, bool> m_listIsBullet;
    QHash<int, int> m_overrideList;
    int m_listLevels = 0;
    int m_listFormat = -1;
    int m_overrideListId = 0;

    Paragraph m_current;
    int m_paragraphs = 0;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

void RtfParser::parse()
{
    const qsizetype n = m_src.size();
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = m_src[pos];
        if (m_star && c != u'\\') {
            // "\*" not followed by a control word: the group is no text.
            m_star = false;
            state().dest = Dest::Skip;
        }
        if (c == u'{') {
            flushBytes();
            pushGroup();
            ++pos;
        } else if (c == u'}') {
            flushBytes();
            ++pos;
            popGroup();
            if (m_started && m_depth == 0)
                break;
        } else if (c == u'\\') {
            ++pos;
            if (pos >= n)
                break;
            if (m_src[pos].isLetter() && m_src[pos].unicode() < 128) {
                const qsizetype start = pos;
                while (pos < n && pos - start < kMaxWordLength && m_src[pos].unicode() < 128 && m_src[pos].isLetter())
                    ++pos;
                const QStringView word = m_src.mid(start, pos - start);
                bool hasParam = false;
                qint64 param = 0;
                bool negative = false;
                if (pos + 1 < n && m_src[pos] == u'-' && m_src[pos + 1].isDigit()) {
                    negative = true;
                    ++pos;
                }
                while (pos < n && m_src[pos].unicode() < 128 && m_src[pos].isDigit()) {
                    hasParam = true;
                    if (param < 100000000)
                        param = param * 10 + (m_src[pos].unicode() - u'0');
                    ++pos;
                }
                if (pos < n && m_src[pos] == u' ')
                    ++pos;
                controlWord(word, hasParam, int(negative ? -param : param), pos);
            } else if (m_src[pos] == u'\'') {
                bool hexOk = false;
                const int byte = pos + 2 < n ? m_src.mid(pos + 1, 2).toInt(&hexOk, 16) : 0;
                pos += hexOk ? 3 : 1;
                if (m_skip > 0) {
                    --m_skip;
                } else if (hexOk) {
                    addByte(uchar(byte));
                }
            } else {
                const QChar symbol = m_src[pos];
                ++pos;
                controlSymbol(symbol);
            }
        } else if (c == u'\r' || c == u'\n') {
            ++pos;
        } else {
            ++pos;
            if (m_skip > 0) {
                --m_skip;
            } else if (c.unicode() >= 0x80 && m_rawIsBytes) {
                addByte(uchar(c.unicode()));
            } else {
                flushBytes();
                if (c == u';' && (state().dest == Dest::FontTable || state().dest == Dest::ColourTable))
                    controlSymbol(c);
                else
                    addText(QString(c));
            }
        }
    }
    finish();
}

void RtfParser::pushGroup()
{
    m_stack.push_back(m_stack.back());
    ++m_depth;
    m_started = true;
    m_skip = 0;
}

void RtfParser::popGroup()
{
    if (state().dest == Dest::FontTable && m_fontOpen) {
        // A font entry closed by its brace without ";".
        controlSymbol(QChar(u';'));
    }
    if (m_depth == 0)
        return;
    // A "\pn" group describes the numbering of the paragraph it stands in.
    if (state().dest == Dest::Pn && m_stack[m_stack.size() - 2].dest != Dest::Pn)
        m_stack[m_stack.size() - 2].para.pnBullet = state().para.pnBullet;
    m_stack.pop_back();
    --m_depth;
    m_skip = 0;
}

void RtfParser::controlSymbol(QChar symbol)
{
    const Dest dest = state().dest;
    if (symbol == u';') {
        if (dest == Dest::FontTable) {
            if (m_fontOpen && m_fontNumber >= 0)
                m_fonts[m_fontNumber].name = m_fontName.trimmed();
            m_fontName.clear();
            m_fontOpen = false;
        } else if (dest == Dest::ColourTable) {
            m_colours.push_back(m_rgb[0] < 0 && m_rgb[1] < 0 && m_rgb[2] < 0
                                    ? QColor()
                                    : QColor(qBound(0, m_rgb[0], 255), qBound(0, m_rgb[1], 255), qBound(0, m_rgb[2], 255)));
            m_rgb = {-1, -1, -1};
        }
        return;
    }
    if (symbol == u'*') {
        m_star = true;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (symbol.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        addText(QString(symbol));
        break;
    case u'~':
        addText(QString(QChar(0x00A0)));
        break;
    case u'-':
        addText(QString(QChar(0x00AD)));
        break;
    case u'_':
        addText(QString(QChar(0x2011)));
        break;
    case u'\r':
    case u'\n':
        if (state().dest == Dest::Text)
            endParagraph();
        break;
    default:
        break;
    }
}

void RtfParser::controlWord(QStringView word, bool hasParam, int param, qsizetype& pos)
{
    if (word == u"bin") {
        // Binary data: its bytes are no text, whatever they look like.
        flushBytes();
        pos = qMin(m_src.size(), pos + qMax(0, param));
        return;
    }
    if (state().dest == Dest::Skip) {
        m_star = false;
        return;
    }
    if (m_star) {
        m_star = false;
        if (!destinationWord(word))
            state().dest = Dest::Skip;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (word == u"u" && hasParam) {
        flushBytes();
        addText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
        m_skip = state().uc;
        return;
    }
    if (word == u"uc" && hasParam) {
        state().uc = qMax(0, param);
        return;
    }
    flushBytes();
    if (destinationWord(word))
        return;
    const Dest dest = state().dest;
    switch (dest) {
    case Dest::FontTable:
        if (word == u"f" && hasParam) {
            if (m_fontOpen && m_fontNumber >= 0)
                m_fonts[m_fontNumber].name = m_fontName.trimmed();
            m_fontNumber = param;
            m_fontName.clear();
            m_fontOpen = true;
            m_fonts[param] = FontEntry{};
        } else if (word == u"fcharset" && hasParam && m_fontNumber >= 0) {
            if (m_fonts[m_fontNumber].codePage == 0)
                m_fonts[m_fontNumber].codePage = codePageOfCharset(param);
        } else if (word == u"cpg" && hasParam && m_fontNumber >= 0) {
            m_fonts[m_fontNumber].codePage = param;
        }
        return;
    case Dest::ColourTable:
        if (word == u"red")
            m_rgb[0] = param;
        else if (word == u"green")
            m_rgb[1] = param;
        else if (word == u"blue")
            m_rgb[2] = param;
        return;
    case Dest::Pn:
        if (word == u"pnlvlblt")
            state().para.pnBullet = true;
        else if (word == u"pnlvlbody" || word == u"pnlvlcont" || word == u"pndec" || word == u"pnlvl")
            state().para.pnBullet = false;
        return;
    case Dest::ListTable:
    case Dest::ListOverrideTable:
        tableWord(word, hasParam, param);
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
    case Dest::ListText:
        break;
    }
    if (characterWord(word, hasParam, param) || paragraphWord(word, hasParam, param))
        return;
    if (word == u"ansicpg" && hasParam) {
        m_codePage = param > 0 ? param : kDefaultCodePage;
    } else if (word == u"mac") {
        m_codePage = 10000;
    } else if (word == u"pc") {
        m_codePage = 437;
    } else if (word == u"pca") {
        m_codePage = 850;
    } else if (word == u"deff" && hasParam) {
        m_defaultFont = param;
    } else if (word == u"par" || word == u"row" || word == u"nestrow") {
        if (dest == Dest::Text)
            endParagraph();
    } else if (const QChar special = specialCharacter(word); !special.isNull()) {
        addText(QString(special));
    }
}

bool RtfParser::destinationWord(QStringView word)
{
    struct Entry {
        const char16_t* word;
        Dest dest;
    };
    static constexpr Entry kDestinations[] = {
        {u"fonttbl", Dest::FontTable},   {u"colortbl", Dest::ColourTable}, {u"pntext", Dest::ListText},
        {u"listtext", Dest::ListText},   {u"pn", Dest::Pn},                {u"listtable", Dest::ListTable},
        {u"listoverridetable", Dest::ListOverrideTable},
    };
    Dest dest = Dest::Skip;
    const auto known = std::find_if(std::begin(kDestinations), std::end(kDestinations),
                                    [word](const Entry& e) { return word == QStringView(e.word); });
    if (known != std::end(kDestinations))
        dest = known->dest;
    else if (!isSkippedDestination(word))
        return false;
    state().dest = dest;
    if (dest == Dest::ColourTable) {
        m_colours.clear();
        m_rgb = {-1, -1, -1};
    }
    return true;
}

bool RtfParser::characterWord(QStringView word, bool hasParam, int param)
{
    CharProps& c = state().chars;
    const bool on = !hasParam || param != 0;
    if (word == u"b") {
        c.bold = on;
    } else if (word == u"i") {
        c.italic = on;
    } else if (word == u"ulnone") {
        c.underline = false;
    } else if (word.startsWith(u"ul") && word != u"ulc") {
        c.underline = on;
    } else if (word == u"strike" || word == u"striked") {
        c.strike = on;
    } else if (word == u"v") {
        c.hidden = on;
    } else if (word == u"f" && hasParam) {
        c.font = param;
    } else if (word == u"fs" && hasParam) {
        c.halfPoints = qMax(0, param);
    } else if (word == u"cf" && hasParam) {
        c.colour = qMax(0, param);
    } else if (word == u"plain") {
        c = CharProps{};
    } else {
        return false;
    }
    return true;
}

bool RtfParser::paragraphWord(QStringView word, bool hasParam, int param)
{
    ParaProps& para = state().para;
    if (word == u"pard") {
        para = ParaProps{};
    } else if (word == u"ql") {
        para.align = Align::Left;
    } else if (word == u"qc") {
        para.align = Align::Centre;
    } else if (word == u"qr") {
        para.align = Align::Right;
    } else if (word == u"qj") {
        para.align = Align::Justify;
    } else if ((word == u"li" || word == u"lin") && hasParam) {
        para.leftTwips = param;
    } else if ((word == u"ri" || word == u"rin") && hasParam) {
        para.rightTwips = param;
    } else if (word == u"fi" && hasParam) {
        para.firstTwips = param;
    } else if (word == u"ls" && hasParam) {
        para.listOverride = param;
    } else {
        return false;
    }
    return true;
}

void RtfParser::tableWord(QStringView word, bool hasParam, int param)
{
    if (state().dest == Dest::ListTable) {
        if (word == u"list") {
            m_listLevels = 0;
            m_listFormat = -1;
        } else if (word == u"listlevel") {
            ++m_listLevels;
        } else if ((word == u"levelnfc" || word == u"levelnfcn") && hasParam && m_listLevels == 1) {
            m_listFormat = param;
        } else if (word == u"listid" && hasParam && m_listFormat >= 0) {
            m_listIsBullet.insert(param, m_listFormat == kBulletNumberFormat);
        }
        return;
    }
    if (word == u"listoverride") {
        m_overrideListId = 0;
    } else if (word == u"listid" && hasParam) {
        m_overrideListId = param;
    } else if (word == u"ls" && hasParam && m_overrideListId != 0) {
        m_overrideList.insert(param, m_overrideListId);
    }
}

int RtfParser::currentCodePage() const
{
    const GroupState& s = m_stack.back();
    int font = s.chars.font;
    if (s.dest == Dest::FontTable)
        font = m_fontNumber;
    else if (font < 0)
        font = m_defaultFont;
    const auto it = m_fonts.find(font);
    if (it != m_fonts.end() && it->second.codePage != 0)
        return it->second.codePage;
    return m_codePage;
}

void RtfParser::addByte(uchar byte)
{
    const int codePage = currentCodePage();
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(char(byte));
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    addText(decode(bytes, m_bytesCodePage));
}

QString RtfParser::decode(const QByteArray& bytes, int codePage)
{
    if (codePage == kDefaultCodePage)
        return fromAnsi(bytes);
    std::unique_ptr<QStringDecoder>& decoder = m_decoders[codePage];
    if (!decoder) {
        const QByteArray name = codePage == 10000 ? QByteArray("macintosh") : "cp" + QByteArray::number(codePage);
        decoder = std::make_unique<QStringDecoder>(name.constData());
    }
    if (!decoder->isValid())
        return fromAnsi(bytes);
    QString text = decoder->decode(bytes);
    // A lead byte without its trail byte must not spoil the next text.
    decoder->resetState();
    return text;
}

void RtfParser::addText(const QString& text)
{
    GroupState& s = state();
    switch (s.dest) {
    case Dest::FontTable:
        if (m_fontOpen)
            m_fontName += text;
        return;
    case Dest::Text:
    case Dest::ListText:
        break;
    default:
        return;
    }
    if (s.chars.hidden)
        return;
    const bool listText = s.dest == Dest::ListText;
    std::vector<Run>& runs = m_current.runs;
    if (!runs.empty() && runs.back().props == s.chars && runs.back().listText == listText)
        runs.back().text += text;
    else
        runs.push_back(Run{text, s.chars, listText});
}

void RtfParser::endParagraph()
{
    const ParaProps& para = state().para;
    m_current.para = para;
    m_current.endProps = state().chars;
    const int list = para.listOverride > 0 ? m_overrideList.value(para.listOverride, 0) : 0;
    m_current.bullet = para.pnBullet || (list != 0 && m_listIsBullet.value(list, false));
    if (m_current.bullet)
        std::erase_if(m_current.runs, [](const Run& r) { return r.listText; });
    m_sink(m_current, *this);
    m_current = Paragraph{};
    ++m_paragraphs;
}

void RtfParser::finish()
{
    flushBytes();
    // The text after the last paragraph mark is a paragraph of its own; a final "\par" makes no
    // empty paragraph, as rich-edit controls end every text with one.
    const bool hasText = std::any_of(m_current.runs.cbegin(), m_current.runs.cend(),
                                     [](const Run& r) { return !r.text.isEmpty(); });
    if (hasText || m_paragraphs == 0) {
        // A damaged text may end inside groups: the paragraph keeps the settings it had there.
        const ParaProps para = state().para;
        m_stack.resize(1);
        m_stack.back().dest = Dest::Text;
        m_stack.back().para = para;
        endParagraph();
    }
}

// Builds a QTextDocument from the paragraphs.
class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument& document) : m_document(document), m_cursor(&document) {}

    void paragraph(const Paragraph& p, const RtfParser& parser)
    {
        QTextBlockFormat block;
        switch (p.para.align) {
        case Align::Left: block.setAlignment(Qt::AlignLeft); break;
        case Align::Centre: block.setAlignment(Qt::AlignHCenter); break;
        case Align::Right: block.setAlignment(Qt::AlignRight); break;
        case Align::Justify: block.setAlignment(Qt::AlignJustify); break;
        }
        block.setLeftMargin(p.para.leftTwips / kTwipsPerPixel);
        block.setRightMargin(p.para.rightTwips / kTwipsPerPixel);
        block.setTextIndent(p.para.firstTwips / kTwipsPerPixel);
        const QTextCharFormat blockChars = format(p.runs.empty() ? p.endProps : p.runs.front().props, parser);
        if (m_first) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(blockChars);
            m_first = false;
        } else {
            m_cursor.insertBlock(block, blockChars);
        }
        if (p.bullet) {
            if (m_list && m_previousBullet) {
                m_list->add(m_cursor.block());
            } else {
                QTextListFormat list;
                list.setStyle(QTextListFormat::ListDisc);
                list.setIndent(0);
                m_list = m_cursor.createList(list);
            }
        }
        m_previousBullet = p.bullet;
        for (const Run& run : p.runs)
            if (!run.text.isEmpty())
                m_cursor.insertText(run.text, format(run.props, parser));
    }

    QTextCursor& cursor() { return m_cursor; }

private:
    QTextCharFormat format(const CharProps& props, const RtfParser& parser)
    {
        const auto cached = m_formats.constFind(props);
        if (cached != m_formats.constEnd())
            return *cached;
        QTextCharFormat f;
        const QString family = parser.fontName(props.font);
        if (!family.isEmpty())
            f.setFontFamilies({family});
        if (props.halfPoints > 0)
            f.setFontPointSize(props.halfPoints / 2.0);
        f.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(props.italic);
        f.setFontUnderline(props.underline);
        f.setFontStrikeOut(props.strike);
        if (const QColor colour = parser.colour(props.colour); colour.isValid())
            f.setForeground(colour);
        m_formats.insert(props, f);
        return f;
    }

    QTextDocument& m_document;
    QTextCursor m_cursor;
    bool m_first = true;
    QTextList* m_list = nullptr;
    bool m_previousBullet = false;
    QHash<CharProps, QTextCharFormat> m_formats;
};

// The plain text of a paragraph, as QTextDocument::toPlainText shows it.
void appendPlain(QString& text, const Paragraph& p)
{
    for (const Run& run : p.runs) {
        for (QChar c : run.text) {
            if (c.unicode() == 0x2028)
                text += u'\n';
            else if (c.unicode() == 0x00A0)
                text += u' ';
            else
                text += c;
        }
    }
}

void readInto(QStringView source, bool rawIsBytes, QTextDocument& document)
{
    document.clear();
    DocumentBuilder builder(document);
    builder.cursor().beginEditBlock();
    RtfParser parser(source, rawIsBytes,
                     [&builder](const Paragraph& p, const RtfParser& owner) { builder.paragraph(p, owner); });
    parser.parse();
    builder.cursor().endEditBlock();
}

QString plainOf(QStringView source, bool rawIsBytes)
{
    QString text;
    bool first = true;
    RtfParser parser(source, rawIsBytes, [&text, &first](const Paragraph& p, const RtfParser&) {
        if (!first)
            text += u'\n';
        first = false;
        appendPlain(text, p);
    });
    parser.parse();
    return text;
}

}  // namespace

bool IsRtfText(QStringView text)
{
    return text.startsWith(u"{\\rtf") || text.startsWith(u"{urtf");
}

bool IsRtfText(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf") || bytes.startsWith("{urtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument& document)
{
    readInto(QString::fromLatin1(rtf), true, document);
}

void ReadRtf(QStringView rtf, QTextDocument& document)
{
    readInto(rtf, false, document);
}

QString RtfToPlainText(QByteArrayView rtf)
{
    return plainOf(QString::fromLatin1(rtf), true);
}

QString RtfToPlainText(QStringView rtf)
{
    return plainOf(rtf, false);
}

}  // namespace zv
