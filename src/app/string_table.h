#pragma once
// Every text the program shows, by its string number. Used exactly as they
// stand; "%s" takes text, "%S" the system's error text for errno. Format with
// formatText() below, never with printf.

#include <QString>
#include <QStringList>

namespace app {

// The text of string number `id`; empty for an unknown number.
QString stringText(int id);

// Replaces each "%s", "%S" or "%d" of `pattern` in turn with `args`.
QString formatText(const QString& pattern, const QStringList& args);

inline constexpr int kIdProductTitle = 103;

}  // namespace app
