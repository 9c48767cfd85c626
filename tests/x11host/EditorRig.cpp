#include "EditorRig.h"

EditorRig::EditorRig(std::unique_ptr<EditorUnderTest> editor) : subject(std::move(editor))
{
    if (!connection)
        return;
    host = std::make_unique<ParentWindow>(connection, 100, 100, kEditorWidth, kEditorHeight);
    pointer = std::make_unique<XTestInput>(connection.get());
}

EditorRig::~EditorRig()
{
    if (pointer)
        pointer->releaseAll();
    close();
}

std::string EditorRig::open()
{
    if (!connection)
        return "no display (DISPLAY=" + std::string(getenv("DISPLAY") ? getenv("DISPLAY") : "") + ")";
    if (!*host)
        return "the parent window did not map";
    if (!*pointer)
        return "the server has no XTest";
    const std::string failed = subject->open(connection.get(), host->get());
    if (!failed.empty())
        return failed;
    const Window w = subject->window();
    if (!connection.waitUntil([&] { return viewable(connection.get(), w); }, [&] { subject->idle(); }, kDeadlineMs))
        return "the editor's window is not viewable";
    return "";
}

void EditorRig::close()
{
    if (subject)
        subject->close();
    if (connection)
        connection.drain();
}

void EditorRig::moveTo(Point p)
{
    pointer->moveTo(host->left() + p.x, host->top() + p.y);
    settle();
}

void EditorRig::click(Point p, unsigned button)
{
    moveTo(p);
    pointer->press(button);
    settle();
    pointer->release(button);
    settle();
}

bool EditorRig::waitForEdits(size_t count)
{
    return connection.waitUntil([&] { return subject->log().size() >= count; }, [&] { subject->idle(); }, kDeadlineMs);
}

bool EditorRig::waitForValues(int32_t index, size_t count)
{
    return connection.waitUntil([&] { return subject->log().values(index).size() >= count; }, [&] { subject->idle(); },
                                kDeadlineMs);
}

void EditorRig::settle()
{
    // Once the host's request is done the server has sent the editor its
    // events; a few idles take them and draw.
    connection.drain();
    for (int i = 0; i < 3; ++i) {
        subject->idle();
        connection.drain();
    }
}

Pixels EditorRig::shot()
{
    // The editor draws on a connection of its own, which the server may serve
    // after this one: the picture counts once two reads in a row agree.
    settle();
    Pixels last = grabWindow(connection.get(), subject->window());
    Pixels now;
    connection.waitUntil(
        [&] {
            now = grabWindow(connection.get(), subject->window());
            const bool same = difference(now, last).empty();
            last = now;
            return same;
        },
        [&] { settle(); }, kDeadlineMs);
    return last;
}
