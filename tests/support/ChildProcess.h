#pragma once

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace quarvel::test {

// A user without privileges for tests of permissions: the checks a root
// process skips are only real for such a user.
struct UnprivilegedUser {
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// "nobody" when this process runs as root and may become it, nothing
// otherwise (a process that is not root is unprivileged already).
std::optional<UnprivilegedUser> UserToDropTo();

// Empty when a test can run code without privileges here (as this user, or as
// "nobody" from root); otherwise why it cannot, for GTEST_SKIP.
std::string WhyPermissionsCannotBeTested();

// How a forked child ended.
struct ChildOutcome {
    int ExitCode = -1;     // -1 when it did not exit normally
    int Signal = 0;        // the signal that ended it, 0 when none
    std::string Text;      // what `body` returned, or "exception: " and what it threw
};

// Runs `body` in a forked child, as `user` when one is given (all groups
// dropped), and brings back the text it returns for the parent to check. The
// child may also be ended by a signal, which the outcome reports.
ChildOutcome RunInChild(const std::function<std::string()>& body,
                         const std::optional<UnprivilegedUser>& user = std::nullopt);

}  // namespace quarvel::test
