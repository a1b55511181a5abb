// Build-time tool: loads an ONNX model with ONNX Runtime and writes it back in the ORT format the
// plug-in embeds. The graph is optimised at the "extended" level only: the "all" level adds
// operators fused for the CPU this runs on, which another machine may not have.
//
// Usage: OrtModelWriter INPUT.onnx OUTPUT.ort

#include <onnxruntime_cxx_api.h>

#include <cstdio>
#include <exception>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s INPUT.onnx OUTPUT.ort\n", argv[0]);
        return 2;
    }

    const std::string output = argv[2];
    if (output.size() < 4 || output.compare (output.size() - 4, 4, ".ort") != 0)
    {
        std::fprintf (stderr, "the output file must end in .ort\n");
        return 2;
    }

    try
    {
        Ort::Env env (ORT_LOGGING_LEVEL_WARNING, "OrtModelWriter");
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads (1);
        options.SetInterOpNumThreads (1);
        options.SetGraphOptimizationLevel (GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        options.AddConfigEntry ("session.save_model_format", "ORT");
        options.SetOptimizedModelFilePath (output.c_str());
        Ort::Session session (env, argv[1], options);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "OrtModelWriter: %s\n", error.what());
        return 1;
    }
    return 0;
}
