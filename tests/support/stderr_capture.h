#pragma once
// What a piece of a test's own process writes on stderr. It goes through a pipe, not a file, so
// that a test's file-size limit (a full disk) leaves it whole; past the pipe's room (1 MiB at
// most) the rest is dropped rather than blocking the test.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

inline QString StderrOf(const std::function<void()>& fn) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return QStringLiteral("<no capture>");
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QByteArray text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(ends[0], buf, sizeof buf)) > 0) text.append(buf, n);
    ::close(ends[0]);
    return QString::fromLocal8Bit(text);
}
