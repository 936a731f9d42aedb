#pragma once
// The program's report of the HOME button menu service and the health-and-safety screen that start-up
// brought up and showed (one line each), and of the movies it plays: none.
void SnowvaleMediaReport();
