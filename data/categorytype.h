#pragma once

// Which of the two category combo boxes of an entry changed.
enum CategoryType {
    MainCategory = 0,
    SubCategory = 1,
};
