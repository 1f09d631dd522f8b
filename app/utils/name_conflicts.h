#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// What becomes of an item whose name its target folder already holds.
enum class ConflictChoice {
    Replace, ///< the new item takes the name; the old one goes once the new one is whole
    Skip, ///< the item is left out
    KeepBoth, ///< the new item gets the next free "name (n).ext"
};

/// The stored default for uploads that start unattended: ask, or one of the choices.
enum class ConflictDefault { Ask, KeepBoth, Skip, Replace };

/// The user's answer for one conflict; `forAll` applies it to every conflict that follows.
struct ConflictAnswer
{
    ConflictChoice choice = ConflictChoice::KeepBoth;
    bool forAll = false;
};

/// One question: the name and both sides (sizes in bytes, -1 when unknown; times as text).
struct ConflictQuestion
{
    QString name;
    QString targetFolder;
    qint64 newSize = -1;
    QString newModified;
    qint64 oldSize = -1;
    QString oldModified;
    bool isDir = false;
    int remaining = 0; ///< conflicts after this one, for "apply to all"
    /// A picture of each side when there is one: a local file, or the server's thumbnail address
    /// as listed (absolute, or relative to the server).
    QString newPicture;
    QString oldPicture;
};

namespace NameConflicts {

/// The first "name (n).ext" (n ≥ 1) that `taken` does not hold; a folder is numbered whole
/// ("photos (1)"), a file before its last extension, as downloads are.
QString freeName(const QString &name, bool isDir, const QSet<QString> &taken);

/// The stored text of a default and back ("ask", "keep_both", "skip", "replace"); anything
/// else (nothing stored, say) reads as `fallback`.
QString toText(ConflictDefault value);
ConflictDefault fromText(const QString &text, ConflictDefault fallback = ConflictDefault::Ask);

/// The choice a default makes on its own; nullopt for Ask.
std::optional<ConflictChoice> choiceOf(ConflictDefault value);

} // namespace NameConflicts

/// Answers a run of conflicts: a stored default, or the user one by one until an answer is
/// given for all that follow. `ask` returns nullopt for "cancel the whole operation".
class ConflictRun
{
public:
    using Ask = std::function<std::optional<ConflictAnswer>(const ConflictQuestion &)>;

    ConflictRun(ConflictDefault fallback, Ask ask);
    /// The choice for this conflict, or nullopt when the user cancelled (then for every later
    /// one as well).
    std::optional<ConflictChoice> decide(const ConflictQuestion &question);
    bool cancelled() const { return m_cancelled; }

private:
    std::optional<ConflictChoice> m_forAll;
    Ask m_ask;
    bool m_cancelled = false;
};
