/*
 * Runs a function in a forked child, optionally under another user, and carries its text back to
 * the parent through a pipe. RunInChild does the work; WhyPermissionsCannotBeTested uses it to try
 * out the user that UserToDropTo finds. Dropping privileges in the child leaves the parent's own
 * identity untouched.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <exception>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        // A write may take only part of the text, so the loop goes on from where it stopped.
        done += size_t(written);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return text;
        text.append(buffer, size_t(got));
    }
}

}  // namespace

std::optional<UnprivilegedUser> UserToDropTo() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0)
        return std::nullopt;
    return UnprivilegedUser{nobody->pw_uid, nobody->pw_gid};
}

std::string WhyPermissionsCannotBeTested() {
    if (::geteuid() != 0)
        return {};
    const std::optional<UnprivilegedUser> user = UserToDropTo();
    if (!user)
        return "running as root and there is no user \"nobody\" to drop to";
    // Looking up the user does not prove that the switch works, so a child tries it. Success is
    // exit code 0 with empty text.
    const ChildOutcome probe = RunInChild([] { return ::geteuid() != 0 ? std::string() : "still root"; }, user);
    if (probe.ExitCode != 0 || !probe.Text.empty())
        return "running as root and cannot drop to \"nobody\": " + probe.Text;
    return {};
}

ChildOutcome RunInChild(const std::function<std::string()>& body, const std::optional<UnprivilegedUser>& user) {
    int channel[2];
    if (::pipe(channel) != 0)
        return ChildOutcome{-1, 0, "cannot make a pipe"};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return ChildOutcome{-1, 0, "cannot fork"};
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string text;
        // The order matters: once the user ID is dropped, the process may no longer change its
        // groups.
        if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(user->Gid, user->Gid, user->Gid) != 0 ||
                     ::setresuid(user->Uid, user->Uid, user->Uid) != 0)) {
            text = "cannot change to the unprivileged user";
            WriteAll(channel[1], text);
            ::_exit(1);
        } else {
            try {
                text = body();
            } catch (const std::exception& error) {
                // Exceptions end here, so the child never unwinds into the caller's copied stack.
                // It still exits with 0; only the text tells of the throw.
                text = std::string("exception: ") + error.what();
            } catch (...) {
                text = "unknown exception";
            }
        }
        WriteAll(channel[1], text);
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    // Reading comes before waiting, since a child with more text than the pipe holds would block
    // while the parent waited for it. The end is seen only because the parent has closed its own
    // write end.
    outcome.Text = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    // A signal handled by the parent can interrupt the wait, which is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        outcome.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.Signal = WTERMSIG(status);
    return outcome;
}

}  // namespace quarvel::test
