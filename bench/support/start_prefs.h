#pragma once
// The preferences a benchmark's program starts with (no game at start-up, no music...), written
// to the file it reads, in the XDG_CONFIG_HOME the benchmark gave it.
#include "shell/preferences.h"

#include <QFile>

#include <initializer_list>
#include <utility>

inline void WriteStartPreferences(std::initializer_list<std::pair<const char*, bool>> items) {
    Preferences p;
    for (const auto& [key, value] : items) p.SetItem(QString::fromLatin1(key), fw::Variant(value));
    QFile f(Preferences::FilePath());
    if (f.open(QIODevice::WriteOnly)) f.write(p.Serialise());
}
