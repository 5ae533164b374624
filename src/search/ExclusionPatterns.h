#pragma once

// The exclusion language of item exclusions and of the global exclusion list.
//
// An entry of extension form ('*.tmp', '.bak') excludes every name with that extension, letter
// case counting; such entries are kept as one delimited text ('|.tmp|.bak|') and cost one
// substring search per name. Any other entry is a wildcard pattern that ignores letter case;
// a pattern holding a path separator ("\" or "/", both accepted) is matched against the whole
// path of an entry, any other against its name. A catch-all entry ("*", "*.*", "**") drops
// every exclusion held so far and ends the reading.

#include <QString>
#include <QStringView>
#include <vector>

class TStrList;

// "*" matches any run of characters (separators included), "?" exactly one, any other character
// itself with the letters A..Z and a..z alike; the whole text must be consumed. After a mismatch
// behind a star the walk resumes its text scan just after the character at which the previous
// attempt had matched the literal following the star, so '*?ab' does not match 'xaab'.
bool WildcardMatch(QStringView Pattern, QStringView Text);

class TExclusionPatterns
{
public:
    void Clear();
    // Replaces every exclusion by those of an item's (trimmed) exclusion text: entries separated
    // by ";", or by spaces when the text holds no ";".
    void ParseItemText(QStringView text);
    // Adds one entry per line of `list`; an empty list changes nothing.
    void AppendList(const TStrList &list);
    // `path` is the entry's folder (a missing trailing "/" is supplied).
    bool IsExcluded(QStringView path, QStringView name) const;

private:
    struct TPattern {
        // Separators stored as "/".
        QString Text;
        bool MatchesPath = false;
    };

    // False for a catch-all, which has emptied everything and ends the reading.
    bool addEntry(QStringView entry);
    void addPattern(QString pattern);
    bool hasExcludedExtension(QStringView name) const;
    bool matchesPattern(QStringView folder, QStringView name) const;

    std::vector<TPattern> FExcludedFileList;
    // Extension entries, each followed by "|", behind a leading "|"; empty when none apply.
    QString FExcludedExts;
};
