#include "cli/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <stdio_ext.h>

namespace quarvel::cli {

int FinishStandardOutput(int status, std::ostream& err) {
    int error = 0;
    errno = 0;
    std::cout.flush();  // flushes stdout too, so the reason of a failure is in errno now
    if (!std::cout.good())
        error = errno != 0 ? errno : EIO;
    // Output still in the buffer makes a failed close an error even when the
    // descriptor was closed before we started (as "2>&1 >&-" does).
    const bool pending = __fpending(stdout) > 0;
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && error == 0)
        error = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(stdout) != 0 && (pending || errno != EBADF) && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error == 0)
        return status;
    err << "quarvel-cli: cannot write the output: " << std::strerror(error) << '\n';
    return status != 0 ? status : 1;
}

}  // namespace quarvel::cli
