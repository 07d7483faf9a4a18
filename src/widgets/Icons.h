#pragma once

#include <QIcon>

// The program's own pictures for the side bar and toolbars, drawn as simple line art.
enum class Glyph {
    Machine,
    Part,
    Software,
    Template,
    Vendor,
    ServiceLog,
    New,
    Print,
    Preview,
    Find,
    Service,
    Install,
    Move,
    Uninstall,
    Complete,
    Delete,
    First,
    Prior,
    Next,
    Last,
    Post,
    Cancel,
    Refresh,
    Email,
    Servicing,
};

QIcon glyphIcon(Glyph glyph, bool withPlus = false);
