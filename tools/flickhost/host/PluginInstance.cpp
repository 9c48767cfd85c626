/*
 * Creates an instance from a loaded module and sends it requests through its dispatcher. A record
 * is accepted only after its magic and its basic function pointers have been checked; the other
 * methods rely on that. Callers open the instance, configure it, resume it for processing, suspend
 * it and close it, all while the module stays loaded.
 */
#include "PluginInstance.h"

#include "HostCallback.h"

#include <cstdio>

std::unique_ptr<PluginInstance> PluginInstance::create(const PluginModule& module, std::string& error)
{
    AEffect* effect = module.entry()(HostCallback::callback);
    if (!effect) {
        error = module.path() + ": the plug-in created no instance (" + module.entryName() + " returned null)";
        return nullptr;
    }
    // Checked before any other field is read, since only the magic says that the memory has the
    // AEffect layout.
    if (effect->magic != kEffectMagic) {
        char text[160];
        std::snprintf(text, sizeof text, ": not a VST 2 plug-in (%s returned a record with magic 0x%08lX, not 'VstP')",
                      module.entryName(), static_cast<unsigned long>(static_cast<uint32_t>(effect->magic)));
        error = module.path() + text;
        return nullptr; // An unknown record is never touched again.
    }
    if (!effect->dispatcher || !effect->setParameter || !effect->getParameter) {
        error = module.path() + ": not a usable VST 2 plug-in (its record lacks the dispatcher or parameter functions)";
        return nullptr;
    }
    // The constructor is private, so make_unique could not reach it.
    std::unique_ptr<PluginInstance> instance(new PluginInstance(effect));
    effect->user = instance.get(); // Hosts keep their own pointer here.
    return instance;
}

PluginInstance::~PluginInstance() { close(); }

VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

std::string PluginInstance::text(VstInt32 opcode, VstInt32 index) const
{
    char buffer[512] = {};
    dispatch(opcode, index, 0, buffer);
    // If the plug-in fills all 512 bytes without a closing zero, the result has 511 characters; if
    // it writes nothing, it is empty.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

void PluginInstance::configure(float sampleRate, VstInt32 blockSize) const
{
    // The callback's answers change first, because a plug-in may ask for the rate or block size
    // while it handles the dispatches below.
    HostCallback::setSampleRate(sampleRate);
    HostCallback::setBlockSize(blockSize);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
}

void PluginInstance::resume() const
{
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
}

void PluginInstance::suspend() const
{
    // The reverse of resume: processing stops before the mains go off.
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
}

void PluginInstance::close()
{
    if (closed)
        return;
    // Set before the dispatch, so a close reached again while effClose runs does nothing.
    closed = true;
    dispatch(effClose);
}
