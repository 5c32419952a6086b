// The console line made from each driver debug message, and the callback on a real context.
#include "framework/debug_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/gl_context.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Each row fixes the whole line for one combination. A value without a word of its own gives
// "Unknown", which includes the notification severity, and the id prints as unsigned, so the
// largest one is 4294967295 and not -1.
TEST(FormatDebugMessage, WordsForSourceTypeAndSeverity) {
    struct Case {
        GLenum source, type;
        GLuint id;
        GLenum severity;
        const char* expected;
    };
    // The AMD values need separate lookups for source and type, because the same number has a
    // different meaning in each place: 0x9149 is API as a source but Unknown as a type, and 0x914B
    // is Unknown as a source but Deprecated Behavior as a type.
    const Case cases[] = {
        {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = API, Type = Error, Severity = High, ID = 1282]"},
        {GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, 0,
         GL_DEBUG_SEVERITY_MEDIUM,
         "OpenGL Error: T [Source = Window System, Type = Deprecated Behavior, Severity = "
         "Medium, ID = 0]"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, 7,
         GL_DEBUG_SEVERITY_LOW,
         "OpenGL Error: T [Source = Shader Compiler, Type = Undefined Behavior, Severity = Low, "
         "ID = 7]"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_TYPE_PORTABILITY, 4294967295u,
         GL_DEBUG_SEVERITY_NOTIFICATION,
         "OpenGL Error: T [Source = Third Party, Type = Portability, Severity = Unknown, ID = "
         "4294967295]"},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PERFORMANCE, 1, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Application, Type = Performance, Severity = High, ID = 1]"},
        {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Other, Type = Other, Severity = High, ID = 1]"},
        {0x1234, GL_DEBUG_TYPE_MARKER, 1, 0,
         "OpenGL Error: T [Source = Unknown, Type = Unknown, Severity = Unknown, ID = 1]"},
        // AMD_debug_output categories passed as source or type.
        {0x9149, 0x914B, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = API, Type = Deprecated Behavior, Severity = High, ID = 2]"},
        {0x914A, 0x914C, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Window System, Type = Undefined Behavior, Severity = High, "
         "ID = 2]"},
        {0x914E, 0x914D, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Shader Compiler, Type = Performance, Severity = High, ID = "
         "2]"},
        {0x914F, 0x9150, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Application, Type = Other, Severity = High, ID = 2]"},
        {0x9150, 0x9149, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Other, Type = Unknown, Severity = High, ID = 2]"},
        {0x914B, 0x914E, 2, GL_DEBUG_SEVERITY_HIGH,
         "OpenGL Error: T [Source = Unknown, Type = Unknown, Severity = High, ID = 2]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDebugMessage(c.source, c.type, c.id, c.severity, "T"), c.expected);
    }
}

// 131184 sits right beside the silenced 131185 and must still print, so the filter has to match
// exact ids and not a range. An empty expectation means that not even a newline is written.
TEST(DebugMessageCallback, PrintsOneLineExceptForTheTwoSilencedIds) {
    struct Case {
        GLuint id;
        const char* expected;
    };
    const Case cases[] = {
        {1282, "OpenGL Error: bad [Source = API, Type = Error, Severity = High, ID = 1282]\n"},
        {131185, ""},
        {131218, ""},
        {131184, "OpenGL Error: bad [Source = API, Type = Error, Severity = High, ID = 131184]\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        // The length 999 does not match the three characters of "bad". The expected line comes out
        // only if the callback reads the text up to its terminator and leaves the length alone.
        DebugMessageCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, c.id, GL_DEBUG_SEVERITY_HIGH,
                             999, "bad", nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.id;
    }
    // Silenced whatever the source, type and severity.
    ::testing::internal::CaptureStdout();
    // The rows above vary just the id, so this call changes the other fields to show that the id
    // alone decides.
    DebugMessageCallback(GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_PERFORMANCE, 131218,
                         GL_DEBUG_SEVERITY_NOTIFICATION, 0, "noise", nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Here the driver calls the callback itself, which also checks that its signature and calling
// convention suit glDebugMessageCallback.
TEST(DebugMessageCallback, ReportsARealDriverErrorInsideTheCall) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    // A context holds one debug callback at a time, so this replaces any that was set before.
    glDebugMessageCallback(DebugMessageCallback, nullptr);
    // Without synchronous output the driver may deliver the message later or from another thread,
    // after the capture has ended. With it, the line is printed before glBindBuffer returns.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    ::testing::internal::CaptureStdout();
    glBindBuffer(GL_ARRAY_BUFFER, 12345);  // never generated: GL_INVALID_OPERATION in core
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The message text and the id differ between drivers, so only the parts around them are
    // compared.
    EXPECT_THAT(output, StartsWith("OpenGL Error: "));
    EXPECT_THAT(output, HasSubstr("[Source = API, Type = Error, Severity = High, ID = "));
}

}  // namespace
