// The shader programs: a stage that does not compile ends the process with status 2, as any resource that
// cannot be used does, and its one-line message names the file and the section, so that what a player or
// packager sees says where to look; and the
// renderer's init, called again (a surface made anew), leaves no program of an earlier call behind.
#include "graphics/OpenShader.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GLShader.h"
#include "graphics/GraphicsGL.h"

namespace {

const char kVertex[] = "attribute vec4 a_Position;\nvoid main() { gl_Position = a_Position; }\n";
const char kFragment[] = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// Loads `file` as the shader base/shaders/test.glsl in a context of its own. The message goes to standard
// output, which the death test cannot see, so it is sent to standard error as well. The patterns match the
// message whole, from the line break before it to the end of what the process said.
void loadShader(const std::string& file) {
    const std::filesystem::path root = std::filesystem::path(QUARVEL_BINARY_DIR) / "shader-scratch";
    std::filesystem::create_directories(root / "base/shaders");
    std::ofstream(root / "base/shaders/test.glsl", std::ios::binary) << file;
    engine::FileUtils::setResourceRoot(root.string());
    engine::BackendConfig config;
    config.width = 16;
    config.height = 16;
    std::string error;
    const std::unique_ptr<engine::Backend> backend = engine::createHeadlessBackend(config, error);
    ::dup2(2, 1);
    OpenShader::load("base/shaders/test.glsl");
    std::exit(0);
}

}  // namespace

TEST(OpenShader, AStageThatDoesNotCompileNamesTheFileAndTheSection) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    const std::string good =
        std::string("[VERTEX]\n") + kVertex + "[/VERTEX]\n[FRAGMENT]\n" + kFragment + "[/FRAGMENT]\n";
    const Case cases[] = {
        {"the vertex stage",
         std::string("[VERTEX]\nvoid main() { nonsense }\n[/VERTEX]\n[FRAGMENT]\n") + kFragment +
             "[/FRAGMENT]\n",
         "\nshader .*shader-scratch/base/shaders/test.glsl: its \\[VERTEX\\] section does not compile: "
         "[^\n]*error[^\n]*\n$"},
        {"the fragment stage",
         std::string("[VERTEX]\n") + kVertex +
             "[/VERTEX]\n[FRAGMENT]\nvoid main() { nonsense }\n[/FRAGMENT]\n",
         "\nshader .*test.glsl: its \\[FRAGMENT\\] section does not compile: [^\n]*error[^\n]*\n$"},
        {"no sections", "void main() {}\n",
         "\nshader base/shaders/test.glsl: no \\[VERTEX\\] and \\[FRAGMENT\\] sections\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadShader(c.file), testing::ExitedWithCode(2), c.message);
    }
    EXPECT_EXIT(loadShader(good), testing::ExitedWithCode(0), "");
}

TEST(GraphicsGLPrograms, EveryInitDeletesTheProgramsOfTheOneBefore) {
    engine::BackendConfig config;
    config.width = 64;
    config.height = 96;
    std::string error;
    const std::unique_ptr<engine::Backend> backend = engine::createHeadlessBackend(config, error);
    ASSERT_TRUE(backend) << error;
    const std::string savedRoot = engine::FileUtils::resourceRoot();
    engine::FileUtils::setResourceRoot(std::string(QUARVEL_BINARY_DIR) + "/res");
    // Names may be reused once deleted, so the programs alive are counted rather than looked up by name.
    const auto programsAlive = [] {
        int alive = 0;
        for (GLuint name = 1; name < 256; ++name) {
            alive += glIsProgram(name) == GL_TRUE ? 1 : 0;
        }
        return alive;
    };
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        GraphicsGL::init(64, 96);
        EXPECT_EQ(programsAlive(), 2);
        EXPECT_EQ(glIsProgram(GraphicsGL::shaderColor->getProgram()), GL_TRUE);
        EXPECT_EQ(glIsProgram(GraphicsGL::shaderTexture->getProgram()), GL_TRUE);
    }
    GraphicsGL::release();
    EXPECT_EQ(programsAlive(), 0);
    EXPECT_EQ(GraphicsGL::shaderColor, nullptr);
    engine::FileUtils::setResourceRoot(savedRoot);
}
