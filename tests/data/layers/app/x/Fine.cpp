#include "assist/CompletionItems.h"
