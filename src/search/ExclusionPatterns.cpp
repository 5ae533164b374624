/*
 * Turns exclusion texts into two stores, a delimited text of extensions and a list of wildcard
 * patterns, and tests names against both. ParseItemText and AppendList feed their entries one by
 * one to addEntry, which picks the store or, on a catch-all, empties both and stops the caller.
 * IsExcluded asks the extension text first and runs the patterns only when that fails.
 * ParseItemText starts by clearing, so a list to be combined with it has to be appended
 * afterwards.
 */
#include "ExclusionPatterns.h"

#include "core/StrList.h"
#include "core/Tokens.h"

namespace
{

inline char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// A text made of two parts read as one, so that a path pattern can be matched against folder
// and name without building the full path for every entry.
struct TJoinedText {
    QStringView head;
    QStringView tail;
    qsizetype size() const { return head.size() + tail.size(); }
    char16_t at(qsizetype i) const
    {
        // With head "a/b/" and tail "c.txt", index 3 is the "/" of the head and index 4 the "c" of
        // the tail.
        return i < head.size() ? head[i].unicode() : tail[i - head.size()].unicode();
    }
};

struct TPlainText {
    QStringView text;
    qsizetype size() const { return text.size(); }
    char16_t at(qsizetype i) const { return text[i].unicode(); }
};

// Works in two phases: outside the star phase it compares character by character, in it it
// searches the text for the literal after the star. "a*bc" on "abxbc": "a" matches, the star phase
// finds "b" at 1 and sets tStar to 2, "c" fails against "x", the retry finds "b" at 3, and "c"
// matches at 4.
template <typename Text> bool walkMatch(QStringView pattern, const Text &text)
{
    const qsizetype patternEnd = pattern.size();
    const qsizetype textEnd = text.size();
    qsizetype p = 0;
    qsizetype t = 0;
    // Where to resume after a mismatch: the pattern just behind the last star, the text just
    // behind the character that matched the literal following it.
    qsizetype pStar = -1;
    qsizetype tStar = 0;
    bool starPhase = false;
    for (;;) {
        if (!starPhase) {
            if (p < patternEnd) {
                const char16_t c = lowerAscii(pattern[p].unicode());
                if (c == u'*') {
                    pStar = ++p;
                    starPhase = true;
                    continue;
                }
                // The pattern still needs a character and the text has none left; a retry further
                // right would have even less text, so none is made.
                if (t == textEnd)
                    return false;
                if (c == u'?' || c == lowerAscii(text.at(t))) {
                    ++p;
                    ++t;
                    continue;
                }
            } else if (t == textEnd) {
                return true;
            }
            // A mismatch, or text left over at the pattern's end: retry behind the last star.
            if (pStar < 0)
                return false;
            // tStar lies behind the literal found last, so each retry starts further right and the
            // loop must end.
            p = pStar;
            t = tStar;
            starPhase = true;
            continue;
        }

        // A star at the pattern's end takes whatever text is left, even none.
        if (p == patternEnd)
            return true;
        const char16_t c = lowerAscii(pattern[p].unicode());
        if (c == u'*') {
            pStar = ++p;
            continue;
        }
        // Takes one character and stays in the star phase, so "*?" needs at least one character
        // and the search for the next literal starts behind it.
        if (c == u'?') {
            if (t == textEnd)
                return false;
            ++p;
            ++t;
            continue;
        }
        while (t < textEnd && lowerAscii(text.at(t)) != c)
            ++t;
        if (t == textEnd)
            return false;
        tStar = ++t;
        ++p;
        starPhase = false;
    }
}

bool isCatchAll(QStringView entry)
{
    return entry == u"*" || entry == u"*.*" || entry == u"**";
}

bool hasExtensionForm(QStringView entry)
{
    // The length test keeps a lone "." out and the second test "*."; both become name patterns
    // instead.
    return entry.size() >= 2 && entry != u"*." &&
           (entry.startsWith(u"*.") || entry.startsWith(u'.'));
}

// From the last "." on, dot included; empty when there is none.
QStringView extensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.sliced(dot);
}

} // namespace

bool WildcardMatch(QStringView Pattern, QStringView Text)
{
    return walkMatch(Pattern, TPlainText{Text});
}

void TExclusionPatterns::Clear()
{
    FExcludedFileList.clear();
    FExcludedExts.clear();
}

void TExclusionPatterns::ParseItemText(QStringView text)
{
    Clear();
    if (text.isEmpty())
        return;
    // A ";" anywhere wins, so "my file;*.tmp" keeps the space inside its first entry, while "*.tmp
    // *.bak" splits at the space.
    const QChar separator =
        text.contains(u';') ? u';' : (text.contains(u' ') ? QChar(u' ') : QChar(u';'));
    FExcludedExts = QStringLiteral("|");
    for (QStringView entry : text.tokenize(separator)) {
        entry = TrimBlanks(entry);
        if (!entry.isEmpty() && !addEntry(entry))
            return;
    }
}

void TExclusionPatterns::AppendList(const TStrList &list)
{
    if (list.IsEmpty())
        return;
    // The text is empty after Clear or a catch-all; the leading "|" has to be back before an
    // extension is added, or hasExcludedExtension would not find the first one.
    if (FExcludedExts.isEmpty())
        FExcludedExts = QStringLiteral("|");
    for (const QString &line : list.Lines()) {
        const QStringView entry = TrimBlanks(line);
        if (!entry.isEmpty() && !addEntry(entry))
            return;
    }
}

bool TExclusionPatterns::addEntry(QStringView entry)
{
    if (isCatchAll(entry)) {
        Clear();
        return false;
    }
    if (!hasExtensionForm(entry)) {
        // "report*.*" becomes "report*", which also takes a name without a dot, such as "report1".
        addPattern(entry.toString().replace(QStringLiteral("*.*"), QStringLiteral("*")));
    } else if (entry.sliced(1).contains(u'*')) {
        // '*.~*' cannot be an extension (no name holds a "*"): it is meant as a name pattern.
        addPattern(entry.toString());
    } else {
        FExcludedExts += extensionOf(entry);
        FExcludedExts += u'|';
    }
    return true;
}

void TExclusionPatterns::addPattern(QString pattern)
{
    // Done before the test for "/", so that a pattern written with "\" is also matched against the
    // path.
    pattern.replace(u'\\', u'/');
    const bool matchesPath = pattern.contains(u'/');
    FExcludedFileList.push_back({std::move(pattern), matchesPath});
}

bool TExclusionPatterns::IsExcluded(QStringView path, QStringView name) const
{
    if (hasExcludedExtension(name))
        return true;
    if (FExcludedFileList.empty())
        return false;
    if (path.endsWith(u'/'))
        return matchesPattern(path, name);
    // Without the "/", folder "/data/x" and name "a.txt" would be matched as "/data/xa.txt".
    const QString folder = path.toString() + u'/';
    return matchesPattern(folder, name);
}

bool TExclusionPatterns::hasExcludedExtension(QStringView name) const
{
    // A lone "|" holds no extension; an empty extension is never one of the entries.
    const QStringView extension = extensionOf(name);
    if (FExcludedExts.size() <= 1 || extension.isEmpty())
        return false;
    const QStringView exts = FExcludedExts;
    // A hit counts only between two bars. For ".tmp" in "|.tmpx|.tmp|" the hit at 1 is followed by
    // "x" and passed over; the one at 7 has a bar on both sides.
    for (qsizetype at = exts.indexOf(extension); at >= 0; at = exts.indexOf(extension, at + 1)) {
        const qsizetype end = at + extension.size();
        if (at > 0 && exts[at - 1] == u'|' && end < exts.size() && exts[end] == u'|')
            return true;
    }
    return false;
}

bool TExclusionPatterns::matchesPattern(QStringView folder, QStringView name) const
{
    for (const TPattern &pattern : FExcludedFileList) {
        const bool matches = pattern.MatchesPath
                                 ? walkMatch(pattern.Text, TJoinedText{folder, name})
                                 : walkMatch(pattern.Text, TPlainText{name});
        if (matches)
            return true;
    }
    return false;
}
