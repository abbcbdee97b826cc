/*
 * Finds an item by a linear search over the keys and deletes the objects it was given. Deletion
 * goes through objects_ alone; items_ serves only for lookup.
 */
#include "sprite/FSpriteSoul.h"

#include <utility>

#include "sprite/FItem.h"
#include "sprite/FObject.h"

FSpriteSoul::FSpriteSoul(std::vector<FItem*> items, std::vector<FObject*> objects)
    : items_(std::move(items)), objects_(std::move(objects)) {}

FSpriteSoul::~FSpriteSoul() {
    for (FObject* const object : objects_) {
        delete object;
    }
}

FItem* FSpriteSoul::getItem(const std::string& key) const {
    for (FItem* const item : items_) {
        if (item->getKey() == key) {
            return item;
        }
    }
    return nullptr;
}
