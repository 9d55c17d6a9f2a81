#include "console/edit_field.h"

namespace orv {

// Placeholder until the field is built.
void EditField(Console&, std::string&, int16_t, bool& escaped) { escaped = true; }

}  // namespace orv
