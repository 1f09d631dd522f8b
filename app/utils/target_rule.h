#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// Whether items may be moved or copied into a folder.
namespace TargetRule {

/// Why `target` cannot take `sources` (the items' full server paths), in the user's words, or
/// none when it can. Refused: the item itself and any folder inside it (a folder cannot hold
/// itself), and for a move the folder that already holds an item (nothing would change; a copy
/// there makes a second one beside it).
std::optional<QString> refusal(const QStringList &sources, const QString &target, bool copy);

/// What letting dragged items go over a folder does.
struct DropVerdict
{
    enum class Kind { Nothing, Refused, Go };
    Kind kind = Kind::Nothing;
    QString reason = {}; ///< why not, for Refused
};

/// Dropping `sources` on `target`: nothing when `target` is one of them or the folder that holds
/// them all (a drop back where the items came from), refused for the reasons of refusal(), else go.
DropVerdict dropOnto(const QStringList &sources, const QString &target, bool copy);

} // namespace TargetRule
