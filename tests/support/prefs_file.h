#pragma once
// A preferences file as a test's program finds it at start-up.
#include "framework/variant.h"
#include "shell/preferences.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <utility>
#include <vector>

#include <sys/resource.h>

// Writes p as the preferences file at path, in place of what it held; false unless it was
// written whole.
inline bool WritePrefsFile(const QString& path, const Preferences& p) {
    const QByteArray bytes = p.Serialise();
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The same for a file that holds the items, in their order.
inline bool WritePrefsFile(const QString& path, const std::vector<std::pair<QString, fw::Variant>>& items) {
    Preferences p;
    for (const auto& [key, value] : items) p.SetItem(key, value);
    return WritePrefsFile(path, p);
}

// A file-size limit standing in for a full disk: writes past it fail with EFBIG, also as root.
// The process's own limit and SIGXFSZ's handling come back with Lift() or when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &previous_) != 0) return;
        signal_ = true;
        if (::getrlimit(RLIMIT_FSIZE, &was_) != 0) return;
        rlimit small = was_;
        small.rlim_cur = bytes;
        limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { Lift(); }

    bool InForce() const { return limited_; }
    void Lift() {
        if (limited_) ::setrlimit(RLIMIT_FSIZE, &was_);
        if (signal_) ::sigaction(SIGXFSZ, &previous_, nullptr);
        limited_ = signal_ = false;
    }

private:
    struct sigaction previous_ {};
    rlimit was_ {};
    bool signal_ = false;
    bool limited_ = false;
};
