// The test plug-in's variants: one well-behaved plug-in with an editor, and one
// deliberately broken variant per validator check. The build picks one with
// -DTEST_FLAW=<name>; the names are also the DLL names (testplug_<name>.dll).
#pragma once

enum class Flaw {
    good, // passes every check, editor included
    inconsistent, // the unique ID changes with every load and instance
    crash, // effGetVendorString writes through a null ptr
    overflow, // effect name and a parameter name longer than their buffers
    quantize, // parameters come back rounded to 1/64
    history, // the value text of parameter 0 lags one change behind
    nan, // output turns NaN above 50 kHz (an unstable filter)
    overrun, // blocks longer than announced write one sample past the end
    sharedstate, // dither noise from a generator that all instances share
    race, // setParameter rebuilds a gain table that processing reads
    threadlocal, // a value set on another thread lands in that thread's own copy
    alloc, // processReplacing allocates a scratch vector
    heapalloc, // processReplacing calls HeapAlloc and HeapFree
    hang, // effGetNumMidiInputChannels never returns
    noentry, // exports neither VSTPluginMain nor main
    badmagic, // the record lacks the 'VstP' magic
    nullmain, // main returns null
    editorgdi, // every effEditOpen leaks a brush
    editorwindow, // effEditClose forgets its window instead of destroying it
    editortwice, // a second effEditOpen leaks the first window
    editorrace, // effEditOpen publishes a meter before it exists; processing writes to it
    editorecho, // host automation comes back as audioMasterAutomate while the editor is open
    editorlocale, // effEditOpen switches the C locale
    gesture, // reports a gesture (begin, automate, end, idle) when resumed
    noeditor, // well-behaved, without an editor
    closecrash, // effClose writes through a null pointer: the host's last step dies
};

constexpr Flaw kFlaw = Flaw::TEST_FLAW;
