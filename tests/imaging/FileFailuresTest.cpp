/*
 * Pins the exact message and cause carried by the exception that each Fail function throws. One
 * table pairs a call with both expectations, and a loop makes the call, catches the FileError and
 * compares. Changing a wording therefore means changing its row here too.
 */
#include "imaging/FileFailures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quarvel {
namespace {

// The texts users and scripts read: every reader and writer words its
// failures through these.
TEST(FileFailures, NameTheFileAndTheCauseInOneWording) {
    struct Case {
        const char* Name;
        // Holds the call unexecuted, so that it throws inside the loop's try block and not while
        // the table is being built.
        std::function<void()> Fail;
        FileErrorCause Cause;
        const char* Message;
    };
    // The extension is passed without its dot, and an empty one has its own wording. The third
    // argument of FailNotValid replaces "bitmap" in the text, while the cause stays
    // NotValidBitmap. A reason that already ends in a full stop does not get a second one.
    const Case cases[] = {
        {"unknown extension", [] { FailUnknownExtension("a.gif", "gif"); }, FileErrorCause::UnknownExtension,
         "Cannot open \"a.gif\": unknown file name extension \".gif\"."},
        {"no extension", [] { FailUnknownExtension("a", ""); }, FileErrorCause::UnknownExtension,
         "Cannot open \"a\": unknown file name extension (the name has none)."},
        {"cannot open", [] { FailCannotOpen("m.bmp", "No such file or directory"); }, FileErrorCause::CannotOpen,
         "Cannot open \"m.bmp\": No such file or directory."},
        {"not a bitmap", [] { FailNotValid("m.bmp", "planes must be 1"); }, FileErrorCause::NotValidBitmap,
         "\"m.bmp\" is not a valid bitmap (planes must be 1)."},
        {"not a PNG", [] { FailNotValid("m.png", "bad CRC", "PNG picture"); }, FileErrorCause::NotValidBitmap,
         "\"m.png\" is not a valid PNG picture (bad CRC)."},
        {"read error", [] { FailRead("m.bmp", "the file ends inside the palette"); }, FileErrorCause::ReadError,
         "Read error in \"m.bmp\": the file ends inside the palette."},
        {"too long", [] { FailTooLong("p.json", "a plan", 16); }, FileErrorCause::ReadError,
         "\"p.json\" is longer than a plan can be (at most 16 bytes)."},
        {"cannot create", [] { FailCannotCreate("out.bmp", "permission denied"); }, FileErrorCause::CannotCreate,
         "\"out.bmp\" cannot be created: permission denied."},
        {"write error", [] { FailWrite("out.bmp", "no space left on device"); }, FileErrorCause::WriteError,
         "Write error on \"out.bmp\": no space left on device."},
        {"write error ending a sentence", [] { FailWrite("out.png", "Cannot encode the picture as PNG: x."); },
         FileErrorCause::WriteError, "Write error on \"out.png\": Cannot encode the picture as PNG: x."},
    };
    for (const Case& c : cases) {
        try {
            c.Fail();
            // Unlike FAIL, this does not leave the test, so the remaining rows are still checked.
            ADD_FAILURE() << c.Name << ": nothing thrown";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), c.Cause) << c.Name;
            // Made a std::string so that the texts are compared; two plain char pointers would be
            // compared by address.
            EXPECT_EQ(std::string(error.what()), c.Message) << c.Name;
        }
    }
}

}  // namespace
}  // namespace quarvel
