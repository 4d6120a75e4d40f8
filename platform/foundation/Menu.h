#pragma once
// A menu described as data: a title and its items, in order. See MenuItem.
#include "foundation/MenuItem.h"

#include <QString>
#include <vector>

namespace foundation {

struct Menu {
    QString title;
    std::vector<MenuItem> items;

    // The first item with this tag, or null.
    const MenuItem* itemWithTag(qint64 tag) const
    {
        for (const MenuItem& item : items)
            if (!item.separator && item.tag == tag)
                return &item;
        return nullptr;
    }
};

}  // namespace foundation
