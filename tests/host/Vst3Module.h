#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

/** The built VST3 module, loaded through its exported entry points as a host's scanner, or a
    host that does not use JUCE, loads it. */
class Vst3Module
{
public:
    using GetFactoryProc = Steinberg::IPluginFactory* (*) ();
    using ModuleEntryProc = bool (*) (void*);
    using ModuleExitProc = bool (*)();

    Vst3Module() : handle (dlopen (ZELTH_VST3_BINARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;
        if (auto entry = reinterpret_cast<ModuleEntryProc> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);
        if (auto get = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory")))
            factory = get();
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<ModuleExitProc> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
