// The shared definition read from one sprite directory: its items (to find motions by name) and every
// object the reader made, which it owns. Any number of FSprite instances draw from one soul; the last
// one to let go deletes it.
#pragma once

#include <string>
#include <vector>

class FItem;
class FObject;

class FSpriteSoul {
public:
    // `items` in file order; `objects` is everything the reader made, deleted with the soul in this order.
    FSpriteSoul(std::vector<FItem*> items, std::vector<FObject*> objects);
    ~FSpriteSoul();
    FSpriteSoul(const FSpriteSoul&) = delete;
    FSpriteSoul& operator=(const FSpriteSoul&) = delete;

    // The first item in file order with this key, or null.
    FItem* getItem(const std::string& key) const;
    std::vector<FItem*> getItemList() const { return items_; }

    void addReference() { ++reference_; }
    void removeReference() { --reference_; }
    int getReference() const { return reference_; }

    int getID() const { return id_; }

private:
    int id_ = 0;
    std::vector<FItem*> items_;
    std::vector<FObject*> objects_;
    int reference_ = 0;
};
