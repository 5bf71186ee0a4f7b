use strict;
my $x = 1;

print "a"
print "b";
