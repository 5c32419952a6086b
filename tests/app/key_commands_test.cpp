// The key callback on a real GLFW window: commands act on release only.
#include "app/key_commands.h"

#include <gtest/gtest.h>

#include "support/gl_context.h"

namespace {

// Catches: the window closing while Escape is pressed or repeating, or on another key's release.
// Calls keyCallback directly with each event and reads the window's close flag.
TEST(KeyCallback, EscapeClosesTheWindowOnReleaseOnly) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    struct Case {
        int key, action;
        bool closes;
    };
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, GLFW_PRESS, false},
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, false},
        {GLFW_KEY_ENTER, GLFW_RELEASE, false},
        {GLFW_KEY_ESCAPE, GLFW_RELEASE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " action " << c.action);
        // The close flag stays set until cleared, so this reset keeps a closing case from deciding
        // any case listed after it.
        glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
        keyCallback(gl.window, c.key, 0, c.action, 0);
        EXPECT_EQ(glfwWindowShouldClose(gl.window) == GLFW_TRUE, c.closes);
    }
}

}  // namespace
